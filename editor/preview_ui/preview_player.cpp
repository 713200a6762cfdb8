// The Preview command: background render, then the chosen File dump's samples to the sink.
#include "editor/preview_ui/preview_player.h"

#include <QTimer>
#include <algorithm>

#include "editor/model/length.h"
#include "editor/model/render_problems.h"
#include "editor/preview_ui/renders_to_window.h"

namespace corvane {
namespace {

// The playhead moves at about the rate of a screen's frames.
constexpr int kPlayheadMs = 30;

QString SecondsText(std::int32_t samples) {
    return QString::number(SamplesToSeconds(samples), 'f', 2) + QStringLiteral(" s");
}

}  // namespace

PreviewBroadcast& PreviewBroadcast::Instance() {
    static PreviewBroadcast instance;
    return instance;
}

// Results come back through Finished, and the end of the sound through PlayedOut. The audio output
// is only borrowed and has a single OnFinished, so one player at a time can use it.
PreviewPlayer::PreviewPlayer(AudioOut& audio, std::string sampleFileDirectory, QObject* parent)
    : QObject(parent), audio_(audio), sampleFileDirectory_(std::move(sampleFileDirectory)) {
    renderer_ = RendererFor(this, &PreviewPlayer::Finished);
    audio_.OnFinished = [this] { PlayedOut(); };
    playheadTimer_ = new QTimer(this);
    playheadTimer_->setInterval(kPlayheadMs);
    connect(playheadTimer_, &QTimer::timeout, this, &PreviewPlayer::MovePlayhead);
    SetStatus(IdleStatus());
}

PreviewPlayer::~PreviewPlayer() {
    // The renderer goes first, ending its thread while the rest of the player is still whole.
    // OnFinished is then cleared, since the audio output may live longer than this object.
    renderer_.reset();
    audio_.OnFinished = nullptr;
    audio_.Stop();
    EndPlayhead();
}

QString PreviewPlayer::IdleStatus() const {
    return audio_.Problem();
}

void PreviewPlayer::Toggle(const Patch& cells) {
    if (active_)
        Stop();
    else
        Start(cells);
}

void PreviewPlayer::Start(const Patch& cells) {
    // Set before anything else because Finished plays a result only while active. PlayLatest
    // clears it again if there is nothing it can play.
    SetActive(true);
    // A finished render of the same patch is played at once. With a render still pending, latest_
    // is about to be replaced, so a new request is made instead.
    if (latest_ && pending_ == 0 && SamePatch(latest_->Cells, cells)) {
        PlayLatest();
        return;
    }
    Render(cells);
}

// A render under way is not cancelled: pending_ stays, and Finished still stores the result and
// announces it, but does not play it.
void PreviewPlayer::Stop() {
    audio_.Stop();
    EndPlayhead();
    SetActive(false);
    SetStatus(IdleStatus());
}

void PreviewPlayer::PatchChanged(const Patch& cells) {
    // Compared with the patch last asked for, not the last one rendered, so a repeated call does
    // not restart a render still running.
    if (haveRequested_ && SamePatch(requested_, cells)) return;
    // The old sound no longer belongs to the patch: stop it while the new one renders.
    if (active_) {
        audio_.Stop();
        EndPlayhead();
        Render(cells);
    } else if (playAfterEdits_) {
        Start(cells);
    }
}

void PreviewPlayer::Replaced(const Patch& cells) {
    // A render of the old patch says nothing about the new one.
    renderer_->Cancel();
    // Request numbers start at 1, so 0 matches none, and a result already on its way is dropped in
    // Finished.
    pending_ = 0;
    Stop();
    // The edits that follow are compared with the new patch, which itself is not played.
    requested_ = cells;
    haveRequested_ = true;
}

void PreviewPlayer::Refresh(const Patch& cells) {
    if (haveRequested_ && SamePatch(requested_, cells)) return;
    // While active, requested_ is left alone here, so a PatchChanged with the same cells still
    // sees a difference and renders them.
    if (!active_) Render(cells);
}

void PreviewPlayer::ChooseDump(int cell) {
    if (chosen_ == cell) return;
    chosen_ = cell;
    // With a render pending there is nothing to do: PlayLatest looks up the choice when the result
    // arrives.
    if (active_ && pending_ == 0) PlayLatest();
}

// A chosen cell without a dump in this render falls back to the first dump. chosen_ itself is
// kept, so the choice applies again once a render has that dump.
int PreviewPlayer::PlayedDump() const {
    if (!latest_) return -1;
    if (chosen_ >= 0 && latest_->DumpSamples(chosen_)) return chosen_;
    const std::vector<int> cells = latest_->DumpCells();
    return cells.empty() ? -1 : cells.front();
}

void PreviewPlayer::Render(const Patch& cells) {
    requested_ = cells;
    haveRequested_ = true;
    PreviewRequest request;
    request.Cells = cells;
    request.SampleCount = PreviewSampleCount(cells);
    request.SampleFileDirectory = sampleFileDirectory_;
    request.CountLimited = true;
    pending_ = renderer_->Start(std::move(request));
    SetStatus(QStringLiteral("Rendering %1 ...").arg(SecondsText(PreviewSampleCount(cells))));
}

void PreviewPlayer::Finished(std::shared_ptr<const PreviewResult> result, std::uint64_t number) {
    // The render thread's own check is not enough, since a newer Start or a Replaced can come
    // between it and this call.
    if (number != pending_) return;
    pending_ = 0;
    latest_ = std::move(result);
    // Sent before playing starts, so views have the new render before Moved refers to it.
    emit PreviewBroadcast::Instance().Rendered(latest_);
    if (active_)
        PlayLatest();
    else if (latest_->Ok)
        SetStatus(QStringLiteral("Rendered %1.").arg(SecondsText(latest_->SampleCount)));
    else
        SetStatus(QString::fromStdString(latest_->Problem));
    emit Rendered();
}

void PreviewPlayer::PlayLatest() {
    // Something may still be playing, as when another dump is chosen. Ending it first also lets go
    // of the old samples and resets the playhead.
    audio_.Stop();
    EndPlayhead();
    if (!latest_->Ok) {
        SetStatus(QStringLiteral("Cannot preview: ") + QString::fromStdString(latest_->Problem));
        SetActive(false);
        return;
    }
    const int cell = PlayedDump();
    if (cell < 0) {
        SetStatus(QStringLiteral("No File dump to preview."));
        SetActive(false);
        return;
    }
    // The module, as the bar's list names it: a preview writes no file to name.
    const QString name = QString::fromStdString(ModuleName(latest_->Cells, cell));
    // The samples stay owned by the render, which the buffer keeps alive.
    SampleBuffer samples(latest_, latest_->DumpSamples(cell));
    // Checked after the dump, so a patch without a File dump is reported as such even when there
    // is no device.
    if (!audio_.Problem().isEmpty()) {
        SetStatus(audio_.Problem());
        SetActive(false);
        return;
    }
    if (!audio_.Play(samples)) {
        SetStatus(QStringLiteral("The audio device refused to play."));
        SetActive(false);
        return;
    }
    heard_ = samples;
    playhead_ = 0;
    peak_ = 0;
    playheadTimer_->start();
    // Sent at once, so views show the start without waiting for the first timer tick.
    emit PlayheadMoved(playhead_, peak_);
    emit PreviewBroadcast::Instance().Moved(latest_.get(), playhead_);
    SetStatus(QStringLiteral("Playing %1 (%2).").arg(name, SecondsText(latest_->SampleCount)));
}

void PreviewPlayer::PlayedOut() {
    if (loop_ && active_ && latest_ && latest_->Ok) {
        // Goes through PlayLatest again, so a loop starts at sample 0 and active_ stays true
        // throughout.
        PlayLatest();
        return;
    }
    EndPlayhead();
    SetActive(false);
    SetStatus(IdleStatus());
}

void PreviewPlayer::MovePlayhead() {
    if (!heard_ || !audio_.Playing()) return;
    const std::int64_t at =
        std::clamp<std::int64_t>(audio_.PlayedSamples(), 0, std::int64_t(heard_->size()));
    if (at == playhead_) return;
    // The peak of what was heard since the last move (from the start when it went back).
    const std::int64_t from = at > playhead_ ? std::max<std::int64_t>(playhead_, 0) : 0;
    int peak = 0;
    // As an int, the lowest sample, -32768, has the magnitude 32768, which 16 bits could not hold.
    for (std::int64_t j = from; j < at; ++j)
        peak = std::max(peak, std::abs(int((*heard_)[std::size_t(j)])));
    playhead_ = at;
    peak_ = peak;
    emit PlayheadMoved(playhead_, peak_);
    emit PreviewBroadcast::Instance().Moved(latest_.get(), playhead_);
}

void PreviewPlayer::EndPlayhead() {
    playheadTimer_->stop();
    heard_.reset();
    // -1 means already ended, so repeated calls send nothing more. The fields are reset before the
    // signals, so a listener that asks for Playhead() gets -1.
    if (playhead_ < 0) return;
    playhead_ = -1;
    peak_ = 0;
    emit PlayheadMoved(playhead_, peak_);
    emit PreviewBroadcast::Instance().Moved(nullptr, -1);
}

void PreviewPlayer::SetStatus(const QString& status) {
    if (status_ == status) return;
    status_ = status;
    emit StatusChanged(status_);
}

void PreviewPlayer::SetActive(bool active) {
    // ActiveChanged marks real changes only: rendering again after an edit during play sends none.
    if (active_ == active) return;
    active_ = active;
    emit ActiveChanged(active_);
}

}  // namespace corvane
