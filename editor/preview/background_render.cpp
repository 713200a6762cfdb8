// Previews rendered on a thread of their own, the newest request superseding older ones.
#include "editor/preview/background_render.h"

namespace corvane {

// One thread takes requests from a single slot, so of several Start calls made during a render
// just the last is rendered next. Start and Cancel both raise latest_, and Run drops a result
// whose number no longer matches it. The mutex guards this state but is not held while rendering
// or calling back.
BackgroundRenderer::BackgroundRenderer(Finished finished)
    : finished_(std::move(finished)), thread_([this] { Run(); }) {}

BackgroundRenderer::~BackgroundRenderer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        waiting_.reset();
        if (runningCancel_) runningCancel_->store(true);
    }
    wake_.notify_all();
    thread_.join();
}

std::uint64_t BackgroundRenderer::Start(PreviewRequest request) {
    std::uint64_t number = 0;
    {
        std::lock_guard lock(mutex_);
        waiting_ = std::move(request);
        number = ++latest_;
        if (runningCancel_) runningCancel_->store(true);
    }
    wake_.notify_all();
    return number;
}

void BackgroundRenderer::Cancel() {
    std::lock_guard lock(mutex_);
    waiting_.reset();
    // Counting up makes the running render stale even if it finished before seeing its flag: with
    // 3 running, latest_ becomes 4 and result 3 is dropped.
    ++latest_;
    if (runningCancel_) runningCancel_->store(true);
}

std::uint64_t BackgroundRenderer::Latest() const {
    std::lock_guard lock(mutex_);
    return latest_;
}

void BackgroundRenderer::Run() {
    for (;;) {
        PreviewRequest request;
        std::uint64_t number = 0;
        // A new flag for each render, so cancelling one cannot stop the next.
        auto cancel = std::make_shared<std::atomic<bool>>(false);
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || waiting_.has_value(); });
            if (stopping_) return;
            request = std::move(*waiting_);
            waiting_.reset();
            number = latest_;
            runningCancel_ = cancel;
        }
        auto result = std::make_shared<PreviewResult>(RenderPreview(request, cancel.get()));
        {
            std::lock_guard lock(mutex_);
            runningCancel_.reset();
            // A newer request (or a cancel) came in meanwhile: this one is stale.
            if (stopping_ || number != latest_ || result->Cancelled) continue;
        }
        // Called unlocked, so the callback may call Start or Cancel without deadlock. A newer
        // request can still arrive just before this call; the number lets the receiver notice.
        finished_(std::move(result), number);
    }
}

}  // namespace corvane
