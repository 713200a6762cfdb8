// Previews rendered on a thread of their own: a new request cancels the one being rendered,
// and only the newest finished render is handed on.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "editor/preview/preview_render.h"

namespace corvane {

class BackgroundRenderer {
  public:
    // Called on the render thread with each finished render that no newer request superseded,
    // and the number Start gave its request.
    using Finished = std::function<void(std::shared_ptr<const PreviewResult>, std::uint64_t)>;

    explicit BackgroundRenderer(Finished finished);
    // Cancels what is running and waits for the thread.
    ~BackgroundRenderer();
    BackgroundRenderer(const BackgroundRenderer&) = delete;
    BackgroundRenderer& operator=(const BackgroundRenderer&) = delete;

    // Queues request in place of any waiting one and cancels the one running; returns its
    // number (they count up from 1).
    std::uint64_t Start(PreviewRequest request);
    // Drops the waiting request and cancels the running one; nothing is handed on for them.
    void Cancel();
    // The number of the newest request.
    std::uint64_t Latest() const;

  private:
    void Run();

    Finished finished_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<PreviewRequest> waiting_;
    std::uint64_t latest_ = 0;
    std::shared_ptr<std::atomic<bool>> runningCancel_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace corvane
