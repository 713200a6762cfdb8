// The Preview command: background render, then the chosen File dump's samples to the sink.
#include "preview_player.h"

#include "length.h"
#include "renders_to_window.h"

namespace corvane {
namespace {

// Takes a patch through a background render to the audio output. Render records the patch in
// requested_ and the request's number in pending_; Finished accepts only that number, stores the
// result in latest_ and, if the preview is still active, calls PlayLatest. active_ spans both
// rendering and playing, so a render can also run while it is false, just to refresh latest_.
QString SecondsText(std::int32_t samples) {
    return QString::number(SamplesToSeconds(samples), 'f', 2) + QStringLiteral(" s");
}

}  // namespace

PreviewPlayer::PreviewPlayer(AudioOut& audio, std::string sampleFileDirectory, QObject* parent)
    : QObject(parent), audio_(audio), sampleFileDirectory_(std::move(sampleFileDirectory)) {
    renderer_ = RendererFor(this, &PreviewPlayer::Finished);
    audio_.OnFinished = [this] { SetActive(false); };
    if (!audio_.Problem().isEmpty()) SetStatus(audio_.Problem());
}

PreviewPlayer::~PreviewPlayer() {
    renderer_.reset();
    // The callback captures this, and audio_ is only a reference to an object owned elsewhere, so
    // it must not keep the callback. Cleared before Stop, it cannot run during the teardown
    // either.
    audio_.OnFinished = nullptr;
    audio_.Stop();
}

void PreviewPlayer::Toggle(const Patch& cells) {
    if (active_)
        Stop();
    else
        Start(cells);
}

void PreviewPlayer::Start(const Patch& cells) {
    // Set before playing, because PlayLatest turns it off again when it fails.
    SetActive(true);
    if (latest_ && pending_ == 0 && SamePatch(latest_->Cells, cells)) {
        PlayLatest();
        return;
    }
    Render(cells);
}

// A running render is not cancelled: Finished still stores its result, but plays nothing because
// active_ is false.
void PreviewPlayer::Stop() {
    audio_.Stop();
    SetActive(false);
    SetStatus(audio_.Problem().isEmpty() ? QStringLiteral("Stopped.") : audio_.Problem());
}

void PreviewPlayer::PatchChanged(const Patch& cells) {
    // Compared with the patch last requested, not last rendered, so a repeated call does not
    // restart a render under way.
    if (haveRequested_ && SamePatch(requested_, cells)) return;
    // The old sound no longer belongs to the patch: stop it while the new one renders.
    if (active_) {
        audio_.Stop();
        Render(cells);
    }
}

void PreviewPlayer::Refresh(const Patch& cells) {
    if (haveRequested_ && SamePatch(requested_, cells)) return;
    if (!active_) Render(cells);
}

void PreviewPlayer::ChooseDump(int cell) {
    if (chosen_ == cell) return;
    chosen_ = cell;
    // A render holds the samples of its File dumps, so switching needs no new one. While one is
    // awaited, Finished picks up the choice.
    if (active_ && pending_ == 0) PlayLatest();
}

int PreviewPlayer::PlayedDump() const {
    if (!latest_) return -1;
    // A chosen cell without samples in this render falls back to the first dump; chosen_ itself is
    // kept.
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
    pending_ = renderer_->Start(std::move(request));
    SetStatus(QStringLiteral("Rendering %1 ...").arg(SecondsText(PreviewSampleCount(cells))));
}

void PreviewPlayer::Finished(std::shared_ptr<const PreviewResult> result, std::uint64_t number) {
    // If an edit replaced request 4 with 5, the result of 4 is dropped here and 5 stays awaited.
    if (number != pending_) return;
    pending_ = 0;
    latest_ = std::move(result);
    if (active_)
        PlayLatest();
    else if (latest_->Ok)
        SetStatus(QStringLiteral("Rendered %1.").arg(SecondsText(latest_->SampleCount)));
    else
        SetStatus(QString::fromStdString(latest_->Problem));
    // Sent for failed renders too, so receivers must check Ok.
    emit Rendered();
}

// Needs latest_ to be set. Each failure leaves its reason in the status and ends the active state.
void PreviewPlayer::PlayLatest() {
    audio_.Stop();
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
    const CellRecord& record = latest_->Cells[cell];
    const QString name = record.Identifier.empty() ? QString::fromStdString(record.SampleFileName)
                                                   : QString::fromStdString(record.Identifier);
    // The samples stay owned by the render, which the buffer keeps alive.
    SampleBuffer samples(latest_, latest_->DumpSamples(cell));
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
    SetStatus(QStringLiteral("Playing %1 (%2).").arg(name, SecondsText(latest_->SampleCount)));
}

void PreviewPlayer::SetStatus(const QString& status) {
    if (status_ == status) return;
    status_ = status;
    emit StatusChanged(status_);
}

void PreviewPlayer::SetActive(bool active) {
    // Stopping may reach this twice, through OnFinished and Stop; the signal goes out once.
    if (active_ == active) return;
    active_ = active;
    emit ActiveChanged(active_);
}

}  // namespace corvane
