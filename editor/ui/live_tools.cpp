// Live playing in the main window.
#include "editor/ui/live_tools.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <fstream>

#include "editor/live/audio_output.h"
#include "editor/live/key_sounds.h"
#include "editor/live/live_synth.h"
#include "editor/live/midi_input.h"
#include "editor/live/performance.h"
#include "editor/model/play_keys.h"
#include "editor/model/settings.h"
#include "editor/preview/preview_render.h"
#include "editor/ui/piano_keys.h"
#include "editor/ui/preview_tools.h"
#include "engine/file_dump.h"

namespace corvane {
namespace {

// Each key's sound is rendered ahead this long at most (longer notes fall silent).
constexpr std::int32_t kLiveSoundSamples = 5 * 44100;
// The computer keyboard has no touch: its notes play at full velocity, as the patch renders.
constexpr int kKeyVelocity = 127;

// A combo box that asks for the system's MIDI sources each time it opens.
class SourceList : public QComboBox {
  public:
    // Plays the patch live from the computer keyboard, the on-screen piano and MIDI, and writes
    // what was played to files. A worker thread renders a sound for each key; Poll, on a timer,
    // hands the finished set to the synthesiser and gathers the played events. Start opens the
    // devices once, on first use, and they stay open until destruction, while play mode governs
    // the bar, the typed keys and the recording. pending_ passes from the worker to the window's
    // thread under pendingLock_.
    SourceList(std::function<void()> refresh, QWidget* parent)
        : QComboBox(parent), refresh_(std::move(refresh)) {}
    // The refresh comes first, so that the list opens with the sources present at that moment.
    void showPopup() override {
        refresh_();
        QComboBox::showPopup();
    }

  private:
    std::function<void()> refresh_;
};

// A line that takes the width the bar has left and shortens its text to it, instead of
// widening the window or hiding in the bar's extension menu; its tooltip holds the whole text.
class FittingLabel : public QLabel {
  public:
    using QLabel::QLabel;
    // A small fixed width, whatever the text, so a long status cannot force the bar wider; the
    // expanding size policy then gives the label the space that is left.
    QSize sizeHint() const override { return {60, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect area = contentsRect().adjusted(4, 0, 0, 0);
        painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

// Keys typed into these widgets must stay text instead of playing notes.
bool TakesText(QObject* object) {
    return qobject_cast<QLineEdit*>(object) || qobject_cast<QAbstractSpinBox*>(object) ||
           qobject_cast<QTextEdit*>(object) || qobject_cast<QPlainTextEdit*>(object);
}

bool WriteBytes(const std::string& path, const std::string& bytes, std::string& why) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing flushes the buffer, so the single test below catches a failed open, write or flush.
    out.close();
    if (out) return true;
    why = "cannot write " + path + ": " + std::strerror(errno);
    return false;
}

}  // namespace

// Wraps the hooks already installed: Attach and PatchChanged run the earlier one first, while
// RenderPerformance is simply replaced. The order matters for Attach, because the LiveTools
// constructor looks for the window's PreviewTools and adds its Play button to that bar.
void InstallLiveHooks(EditorHooks& hooks) {
    auto attach = hooks.Attach;
    hooks.Attach = [attach](MainWindow& window) {
        if (attach) attach(window);
        // The window becomes the parent and so deletes the object; LiveTools::Of finds it later by
        // its object name.
        new LiveTools(window);
    };
    auto changed = hooks.PatchChanged;
    hooks.PatchChanged = [changed](MainWindow& window, const EditorState& state) {
        if (changed) changed(window, state);
        if (LiveTools* t = LiveTools::Of(window)) t->PatchChanged(state.Cells);
    };
    hooks.RenderPerformance = [](QWidget* parent, EditorState&) {
        auto* window = qobject_cast<MainWindow*>(parent ? parent->window() : nullptr);
        if (LiveTools* t = window ? LiveTools::Of(*window) : nullptr) t->RenderPerformanceDialog();
    };
}

LiveTools* LiveTools::Of(MainWindow& window) {
    return window.findChild<LiveTools*>(QStringLiteral("liveTools"), Qt::FindDirectChildrenOnly);
}

LiveTools::LiveTools(MainWindow& window)
    : QObject(&window), window_(window), synth_(std::make_unique<live::LiveSynth>()) {
    setObjectName(QStringLiteral("liveTools"));
    // -1 means that no dump is known for the cell, which holds for all cells until the first
    // sounds arrive.
    dumpOfCell_.fill(-1);
    cells_ = window.State().Cells;

    // The toggle sits in the preview bar; the play bar below it shows while playing.
    PreviewTools* preview = PreviewTools::Of(window);
    QToolBar* previewBar = preview ? &preview->Bar() : nullptr;
    playAction_ = new QAction(window.style()->standardIcon(QStyle::SP_MediaSeekForward),
                              QStringLiteral("Play"), this);
    playAction_->setObjectName(QStringLiteral("cmdPlay"));
    playAction_->setCheckable(true);
    playAction_->setToolTip(
        QStringLiteral("Play the patch from the computer keyboard and from MIDI"));
    connect(playAction_, &QAction::toggled, this, &LiveTools::SetPlayMode);
    if (previewBar) {
        QList<QAction*> actions = previewBar->actions();
        // Play goes in second place. With fewer than two actions the null position appends it
        // instead.
        previewBar->insertAction(actions.size() > 1 ? actions[1] : nullptr, playAction_);
        dumpList_ = previewBar->findChild<QComboBox*>(QStringLiteral("cboPreviewDump"));
    }
    if (dumpList_)
        connect(dumpList_, &QComboBox::currentIndexChanged, this, &LiveTools::ChooseDump);

    bar_ = new QToolBar(QStringLiteral("Play"), &window);
    bar_->setObjectName(QStringLiteral("tbrPlay"));
    bar_->setMovable(false);
    bar_->setFloatable(false);
    piano_ = new PianoKeys(bar_);
    piano_->SetBaseNote(kDefaultBaseNote);
    bar_->addWidget(piano_);
    connect(piano_, &PianoKeys::NoteOn, this, &LiveTools::NoteOn);
    connect(piano_, &PianoKeys::NoteOff, this, &LiveTools::NoteOff);
    sources_ = new SourceList([this] { FillMidiSources(); }, bar_);
    sources_->setObjectName(QStringLiteral("cboMidiSource"));
    sources_->setToolTip(
        QStringLiteral("The MIDI source the editor listens to, besides its own "
                       "port that others connect to"));
    sources_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    sources_->addItem(QStringLiteral("No MIDI source"), QString());
    bar_->addWidget(sources_);
    // activated comes only from the user's choice, so refilling the list in FillMidiSources does
    // not reconnect anything. Before Start there is no midi_, and a choice only updates the
    // status.
    connect(sources_, &QComboBox::activated, this, [this] {
        std::string why;
        if (midi_ && !midi_->Connect(sources_->currentData().toString().toStdString(), why))
            midiProblem_ = QString::fromStdString(why);
        UpdateStatus();
    });
    status_ = new FittingLabel(bar_);
    status_->setObjectName(QStringLiteral("lblPlayStatus"));
    status_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar_->addWidget(status_);
    window.addToolBarBreak(Qt::BottomToolBarArea);
    window.addToolBar(Qt::BottomToolBarArea, bar_);
    bar_->hide();

    poll_ = new QTimer(this);
    poll_->setInterval(20);
    connect(poll_, &QTimer::timeout, this, &LiveTools::Poll);
    // The filter sits on the application, so it sees the events of every object; eventFilter has
    // to narrow them down to this window.
    qApp->installEventFilter(this);
    UpdateStatus();
}

LiveTools::~LiveTools() {
    qApp->removeEventFilter(this);
    // The worker uses this object's members, so it is told to stop and joined before any of them
    // goes.
    if (cancel_) *cancel_ = true;
    if (renderer_.joinable()) renderer_.join();
    // The devices stop calling the synthesiser before it goes.
    audio_.reset();
    midi_.reset();
    synth_.reset();
}

void LiveTools::Start() {
    if (started_) return;
    started_ = true;
    audio_ = std::make_unique<live::AudioOutput>();
    midi_ = std::make_unique<live::MidiInput>();
    std::string why;
    // A device that fails only leaves its reason for the status tooltip. The other device is still
    // opened and the keys are still rendered, so playing goes on with what works.
    if (!audio_->Start(*synth_, live::kDefaultBufferFrames, why))
        audioProblem_ = QString::fromStdString(why);
    why.clear();
    if (!midi_->Open(*synth_, why)) midiProblem_ = QString::fromStdString(why);
    RequestSounds();
    poll_->start();
    UpdateStatus();
}

void LiveTools::SetPlayMode(bool on) {
    if (on == playMode_) return;
    playMode_ = on;
    // This emits toggled when the button was not yet in this state, which calls SetPlayMode again;
    // playMode_ is already set, so that call returns at once.
    playAction_->setChecked(on);
    if (on) {
        Start();
        // Each switch to play mode begins a new recording. Switching off keeps the old one, so it
        // can still be written.
        recording_.clear();
        synth_->Collect(nullptr);
        bar_->show();
    } else {
        // With play mode off the filter ignores key releases in the rest of the window, so a note
        // still held would sound on.
        ReleaseHeldKeys();
        bar_->hide();
    }
    UpdateStatus();
}

void LiveTools::PatchChanged(const Patch& cells) {
    cells_ = cells;
    // Before Start there is nothing to render for; Start itself uses the cells stored here.
    if (started_) RequestSounds();
}

void LiveTools::RequestSounds() {
    if (cancel_) *cancel_ = true;
    // The old worker must be joined before renderer_ is assigned, since assigning to a running
    // std::thread ends the program. The caller waits here until the worker notices the cancel
    // flag.
    if (renderer_.joinable()) renderer_.join();
    soundsReady_ = false;
    // Each worker shares its own flag, so cancelling an old one cannot stop the next.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    // At most 220500 samples: a preview of 100000 keeps its length, one of 400000 is cut to
    // 220500.
    const std::int32_t length = std::min(PreviewSampleCount(cells_), kLiveSoundSamples);
    // The worker gets its own copy of the cells, so later edits on the window's thread do not
    // reach it.
    renderer_ = std::thread([this, cells = cells_, cancel = cancel_, length] {
        std::vector<live::KeyLength> keys;
        for (int key = 0; key < live::kKeys; ++key) keys.push_back({key, length});
        std::string why;
        std::unique_ptr<live::KeySounds> sounds =
            live::RenderKeySounds(cells, keys, why, cancel.get());
        if (*cancel) return;
        std::lock_guard<std::mutex> lock(pendingLock_);
        pending_ = std::move(sounds);
        renderProblem_ = pending_ ? "" : why;
    });
    UpdateStatus();
}

void LiveTools::Poll() {
    {
        std::lock_guard<std::mutex> lock(pendingLock_);
        if (pending_) {
            // Copied before the send, after which pending_ may no longer hold the sounds.
            const auto dumps = pending_->DumpOfCell;
            // When the synthesiser does not take the set, pending_ stays and the next tick, 20 ms
            // later, tries again.
            if (synth_->SendSounds(pending_)) {
                dumpOfCell_ = dumps;
                soundsReady_ = true;
                // This and UpdateStatus run with pendingLock_ held, so neither may lock it: a
                // std::mutex cannot be taken twice by one thread.
                ChooseDump();
                UpdateStatus();
            }
        } else if (!renderProblem_.empty() && !soundsReady_) {
            UpdateStatus();
        }
    }
    if (playMode_)
        synth_->Collect(&recording_);
    else
        synth_->Collect(nullptr);
}

void LiveTools::ChooseDump() {
    const int cell = dumpList_ ? dumpList_->currentData().toInt() : -1;
    // A cell outside the grid selects dump 0, and so does a cell whose entry is still -1, through
    // the max below.
    const int dump = cell >= 0 && cell < kCellCount ? dumpOfCell_[cell] : 0;
    synth_->SetDump(std::max(dump, 0));
}

void LiveTools::Send(int status, int note, int velocity) {
    const std::uint8_t message[] = {std::uint8_t(status), std::uint8_t(note),
                                    std::uint8_t(velocity)};
    synth_->Play(message, 3);
}

void LiveTools::NoteOn(int note) {
    // Send cuts each value to one byte, so a note outside the MIDI range has to be stopped here.
    if (note < 0 || note > 127) return;
    Start();
    // 0x90 is the MIDI note-on for the first channel and 0x80 in NoteOff its note-off; note 60 is
    // sent as 0x90, 60, 127.
    Send(0x90, note, kKeyVelocity);
    piano_->SetLit(note, true);
}

void LiveTools::NoteOff(int note) {
    if (note < 0 || note > 127) return;
    Send(0x80, note, 0);
    piano_->SetLit(note, false);
}

int LiveTools::BaseNote() const {
    return piano_->BaseNote();
}

void LiveTools::ReleaseHeldKeys() {
    // NoteOff leaves heldKeys_ alone, so the map can be walked here and cleared afterwards.
    for (const auto& [key, note] : heldKeys_) NoteOff(note);
    heldKeys_.clear();
}

bool LiveTools::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Once the window is inactive the key releases go elsewhere, so held notes are ended now.
    if (type == QEvent::WindowDeactivate && watched == &window_) ReleaseHeldKeys();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // The rows play while play mode is on, in the main window, or on the on-screen keyboard.
    if (!widget || widget->window() != &window_ || TakesText(watched)) return false;
    if (!playMode_ && watched != piano_) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Combinations with these modifiers are left to shortcuts and menus.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    if (key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp) {
        if (type == QEvent::KeyPress && !key->isAutoRepeat())
            piano_->SetBaseNote(
                MovedBaseNote(piano_->BaseNote(), key->key() == Qt::Key_PageUp ? 1 : -1));
        return true;
    }
    // By position where the platform gives X11 key codes (xcb, Wayland); else by the character
    // of the key (a US layout's positions).
    const QString platform = QGuiApplication::platformName();
    const bool byPosition =
        key->nativeScanCode() != 0 && (platform == "xcb" || platform == "wayland");
    std::optional<int> semitones;
    quint32 id = 0;
    if (byPosition) {
        semitones = PlayKeyOfScanCode(key->nativeScanCode());
        id = key->nativeScanCode();
    } else if (key->key() > 0 && key->key() < 128) {
        semitones = PlayKeyOfCharacter(char32_t(key->key()));
        // The offset keeps character ids apart from scan codes in heldKeys_: Z, 0x5A, becomes
        // 0x1005A.
        id = 0x10000u + quint32(key->key());
    }
    if (!semitones) return false;
    // A held key's repeats play nothing, and end nothing.
    if (key->isAutoRepeat()) return true;
    if (type == QEvent::KeyPress) {
        if (heldKeys_.count(id)) return true;
        const int note = piano_->BaseNote() + *semitones;
        // The note is kept with the key, because Page Up or Page Down may move the base while it
        // is held. Pressed at base 48 with 4 semitones, the key starts 52; its release ends 52
        // even if the base is 60 by then.
        heldKeys_[id] = note;
        NoteOn(note);
    } else if (auto held = heldKeys_.find(id); held != heldKeys_.end()) {
        NoteOff(held->second);
        heldKeys_.erase(held);
    }
    return true;
}

void LiveTools::FillMidiSources() {
    // Remembered before clear empties the list. If the source has since gone, the first entry is
    // selected.
    const QString chosen = sources_->currentData().toString();
    sources_->clear();
    sources_->addItem(QStringLiteral("No MIDI source"), QString());
    if (midi_)
        for (const std::string& name : midi_->Sources())
            sources_->addItem(QString::fromStdString(name), QString::fromStdString(name));
    const int index = sources_->findData(chosen);
    sources_->setCurrentIndex(index >= 0 ? index : 0);
}

QString LiveTools::Status() const {
    return status_->text();
}

void LiveTools::UpdateStatus() {
    QString text;
    if (!started_) {
        text = QStringLiteral("Play mode is off");
    } else {
        text = audio_ && audio_->Running() ? QStringLiteral("Playing through %1")
                                                 .arg(QString::fromStdString(audio_->Description()))
                                           : QStringLiteral("No audio device: notes are not heard");
        text += midi_ && midi_->IsOpen() ? QStringLiteral("; MIDI port \"%1\" on the %2")
                                               .arg(QString::fromLatin1(live::kMidiPortName),
                                                    QString::fromStdString(midi_->SystemName()))
                                         : QStringLiteral("; no MIDI system");
        // An earlier failure is shown only while no sounds are ready.
        if (!soundsReady_)
            text += renderProblem_.empty() ? QStringLiteral("; preparing the keys...")
                                           : QStringLiteral("; cannot play: %1")
                                                 .arg(QString::fromStdString(renderProblem_));
    }
    status_->setText(text);
    QString details;
    if (!audioProblem_.isEmpty()) details += QStringLiteral("Audio: ") + audioProblem_;
    if (!midiProblem_.isEmpty())
        details += (details.isEmpty() ? "" : "\n") + QStringLiteral("MIDI: ") + midiProblem_;
    // The label may have cut the text short, so the tooltip repeats it in full before the device
    // problems.
    status_->setToolTip(details.isEmpty() ? text : text + "\n" + details);
}

MidiPerformance LiveTools::Recording() {
    // Fetches what was played since the last Poll, so the newest notes are not left out.
    synth_->Collect(playMode_ ? &recording_ : nullptr);
    MidiPerformance performance;
    if (recording_.empty()) return performance;
    const std::int64_t first = recording_.front().Sample;
    for (TimedMidi event : recording_) {
        // Time starts at the first event: samples 1000 and 1500 become 0 and 500, and EndSample is
        // 500. The loop works on copies, so the same recording can be written again.
        event.Sample -= first;
        performance.Events.push_back(event);
        performance.EndSample = event.Sample;
    }
    return performance;
}

bool LiveTools::WritePerformance(const std::string& path, std::string& why) {
    const MidiPerformance performance = Recording();
    if (performance.Events.empty()) {
        why = "Nothing has been played yet: switch Play on and play some notes first.";
        return false;
    }
    const live::PerformanceResult rendered = live::RenderPerformance(cells_, performance);
    if (!rendered.Ok) {
        why = rendered.Problem;
        return false;
    }
    if (rendered.Dumps.empty()) {
        why = "The patch has no File dump to render.";
        return false;
    }
    const int cell = dumpList_ ? dumpList_->currentData().toInt() : -1;
    // The first dump is used unless one belongs to the cell chosen in the preview bar.
    std::size_t dump = 0;
    for (std::size_t d = 0; d < rendered.DumpCells.size(); ++d)
        if (rendered.DumpCells[d] == cell) dump = d;
    const std::vector<std::int16_t>& samples = rendered.Dumps[dump];
    unsigned char header[WavHeaderSize];
    MakeWavHeader(std::int32_t(samples.size()), header);
    std::string bytes(reinterpret_cast<const char*>(header), WavHeaderSize);
    for (std::int16_t level : samples) {
        // Low byte first, as WAV stores samples: -2 is 0xFFFE and is written as FE FF.
        bytes += char(std::uint16_t(level) & 0xFF);
        bytes += char(std::uint16_t(level) >> 8);
    }
    std::string notes = path;
    // Searching for the slash too keeps a dot in a folder name from being taken for an extension:
    // "a.b/take" gives "a.b/take.mid", and "take.WAV" gives "take.mid".
    const auto dot = notes.find_last_of("./");
    if (dot != std::string::npos && notes[dot] == '.') notes.erase(dot);
    // The MIDI file is written only after the sound file succeeded; if it then fails, the sound
    // file stays on disk.
    return WriteBytes(path, bytes, why) &&
           WriteBytes(notes + ".mid", MidiFileBytes(performance), why);
}

void LiveTools::RenderPerformanceDialog() {
    const QString folder = QString::fromStdString(GetIni(kSampleFileDirectoryKey));
    const QString path = QFileDialog::getSaveFileName(
        &window_, QStringLiteral("Render performance"), folder + QStringLiteral("/PERFORM.WAV"),
        QStringLiteral("WAV files (*.wav *.WAV)"));
    if (path.isEmpty()) return;
    std::string why;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Rendering runs on the window's own thread, so the window does not respond until it is done;
    // the wait pointer is taken off before a warning can open.
    const bool written = WritePerformance(path.toStdString(), why);
    QApplication::restoreOverrideCursor();
    if (!written)
        QMessageBox::warning(&window_, QStringLiteral("Render performance"),
                             QString::fromStdString(why));
}

}  // namespace corvane
