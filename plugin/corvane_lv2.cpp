// The LV2 instrument: MIDI in, the chosen project's voices out, the project chosen through a file
// property and kept in the host's session.
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/core/lv2_util.h>
#include <lv2/log/log.h>
#include <lv2/log/logger.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "prepared_project.h"
#include "resampler.h"
#include "voice_mixer.h"

namespace corvane::plugin {
namespace {

// Plays a project as an LV2 instrument: Run reads the controls, renders up to each MIDI event and
// then applies the event. A project chosen while playing is loaded by the host's worker and
// travels as a raw pointer: Work prepares it, WorkResponse parks it in pending_, and the next Run
// swaps it into playing_ and sends the old one back to the worker to be freed. The voices hold the
// address of playing_, not its value, so a swap reaches them when their next note starts. Save
// works from a separate copy kept under a lock, so it reads nothing that Run changes.
#define CORVANE_URI "urn:corvane:instrument"
constexpr const char* kPluginUri = CORVANE_URI;
// Used twice: as the patch property that names the project in messages to and from the host, and
// as the key of the path in a saved session. Changing this or the two below would leave the
// entries of existing sessions unfound.
constexpr const char* kProjectUri = CORVANE_URI ":project";
constexpr const char* kProjectBytesUri = CORVANE_URI ":projectBytes";
constexpr const char* kKeyRuleUri = CORVANE_URI ":keyRule";

// The host passes these numbers to Connect, having taken them from the plug-in's description data,
// so the two must be changed together.
enum Port : std::uint32_t {
    kMidiIn = 0,
    kNotify = 1,
    kOutLeft = 2,
    kOutRight = 3,
    kGain = 4,
    kReference = 5,
    kPolyphony = 6,
    kDump = 7,
};

// URIs mapped to integers once, at construction, so that the audio thread compares numbers and
// never has to call the host's map.
struct Uris {
    LV2_URID AtomPath, AtomString, AtomChunk, AtomUrid, AtomObject, AtomSequence, MidiEvent;
    LV2_URID PatchSet, PatchGet, PatchProperty, PatchValue;
    LV2_URID Project, ProjectBytes, KeyRule;
    void Map(LV2_URID_Map* map) {
        auto m = [map](const char* uri) { return map->map(map->handle, uri); };
        AtomPath = m(LV2_ATOM__Path);
        AtomString = m(LV2_ATOM__String);
        AtomChunk = m(LV2_ATOM__Chunk);
        AtomUrid = m(LV2_ATOM__URID);
        AtomObject = m(LV2_ATOM__Object);
        AtomSequence = m(LV2_ATOM__Sequence);
        MidiEvent = m(LV2_MIDI__MidiEvent);
        PatchSet = m(LV2_PATCH__Set);
        PatchGet = m(LV2_PATCH__Get);
        PatchProperty = m(LV2_PATCH__property);
        PatchValue = m(LV2_PATCH__value);
        Project = m(kProjectUri);
        ProjectBytes = m(kProjectBytesUri);
        KeyRule = m(kKeyRuleUri);
    }
};

// What the worker is asked to do, copied through the host's worker queue.
enum class Job : std::uint32_t { Load, Free };
// Goes through the queue as raw bytes, so it must stay trivially copyable. A Load job is this
// header followed directly by the zero-terminated path; a Free job is the header alone.
struct JobHeader {
    Job Kind;
    PreparedProject* Retired;  // for Free
};
// The answer of a load: the project to play now.
struct LoadAnswer {
    PreparedProject* Project;
};

class Instrument {
  public:
    // Each voice gets the addresses of playing_ and reference_, so it sees later changes without
    // being told. This ties the voices to this very object, which must therefore stay where it was
    // built. The order matters too: the mixer is built on the voice pointers, and mix_ keeps a
    // reference to the mixer.
    Instrument(double rate, LV2_URID_Map* map, LV2_Worker_Schedule* schedule, LV2_Log_Log* log)
        : schedule_(schedule) {
        uris_.Map(map);
        lv2_atom_forge_init(&forge_, map);
        lv2_log_logger_init(&logger_, map, log);
        for (int i = 0; i < voices::kMaxVoices; ++i) {
            sources_[i] = std::make_unique<PreparedVoice>(&playing_, &reference_, i);
            pointers_[i] = sources_[i].get();
        }
        mixer_ = std::make_unique<voices::VoiceMixer>(pointers_);
        mix_ = std::make_unique<MixAtRate>(*mixer_, rate);
        right_.resize(kRightBlock);
    }
    // Deletes the projects directly, without the worker, since the host makes no other calls on an
    // instance that it is cleaning up.
    ~Instrument() {
        delete playing_;
        delete pending_;
        delete retired_;
    }
    // False when the stage that brings the mix to the host's rate could not be set up; Instantiate
    // then gives the instance up before the host sees it.
    bool Ok() const { return mix_->Ok(); }

    // Only stores the pointer. The host may connect ports in any order and again between runs, so
    // the values behind them are read in Run, which checks for ports still null.
    void Connect(std::uint32_t port, void* data) {
        switch (port) {
            case kMidiIn:
                midiIn_ = static_cast<const LV2_Atom_Sequence*>(data);
                break;
            case kNotify:
                notify_ = static_cast<LV2_Atom_Sequence*>(data);
                break;
            case kOutLeft:
                left_ = static_cast<float*>(data);
                break;
            case kOutRight:
                rightOut_ = static_cast<float*>(data);
                break;
            case kGain:
                gain_ = static_cast<const float*>(data);
                break;
            case kReference:
                referencePort_ = static_cast<const float*>(data);
                break;
            case kPolyphony:
                polyphony_ = static_cast<const float*>(data);
                break;
            case kDump:
                dump_ = static_cast<const float*>(data);
                break;
            default:
                break;
        }
    }

    void Activate() { mixer_->Silence(); }

    void Run(std::uint32_t frames);

    // Worker side: runs off the audio thread.
    LV2_Worker_Status Work(LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle,
                           std::uint32_t size, const void* data);
    LV2_Worker_Status WorkResponse(std::uint32_t size, const void* data);

    LV2_State_Status Save(LV2_State_Store_Function store, LV2_State_Handle handle,
                          const LV2_Feature* const* features);
    LV2_State_Status Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                             const LV2_Feature* const* features);

  private:
    static constexpr int kRightBlock = 1024;
    void ReadControls();
    void HandleEvent(const LV2_Atom_Event& event);
    void WriteProjectNotice();
    std::unique_ptr<PreparedProject> Load(const ProjectSource& source);
    void Remember(const ProjectSource& source);

    Uris uris_{};
    LV2_Atom_Forge forge_{};
    LV2_Log_Logger logger_{};
    LV2_Worker_Schedule* schedule_;

    std::array<std::unique_ptr<PreparedVoice>, voices::kMaxVoices> sources_;
    std::array<voices::VoiceSource*, voices::kMaxVoices> pointers_{};
    std::unique_ptr<voices::VoiceMixer> mixer_;
    std::unique_ptr<MixAtRate> mix_;
    std::vector<float> right_;

    // Audio thread only: the project playing (owned), and one restored but not yet in use.
    const PreparedProject* playing_ = nullptr;
    // Owned here until Run moves it to playing_. It stays set over several runs if the worker
    // queue has no room for the old project.
    PreparedProject* pending_ = nullptr;
    PreparedProject* retired_ = nullptr;
    int reference_ = 0;
    // Set by a swap or by a host's patch Get, and cleared once Run has passed the notice on to the
    // notify port.
    bool noticeDue_ = false;

    // The project the session saves: written by the worker and restore, read by save, never by
    // the audio thread.
    std::mutex savedLock_;
    ProjectSource saved_;
    bool hasSaved_ = false;

    const LV2_Atom_Sequence* midiIn_ = nullptr;
    LV2_Atom_Sequence* notify_ = nullptr;
    float* left_ = nullptr;
    float* rightOut_ = nullptr;
    const float* gain_ = nullptr;
    const float* referencePort_ = nullptr;
    const float* polyphony_ = nullptr;
    const float* dump_ = nullptr;
    // The gain last converted and its factor. They start as a matching pair, 0 dB and 1.0, so a
    // port that begins at 0 dB needs no conversion.
    float lastGainDb_ = 0.0f;
    float gainFactor_ = 1.0f;
};

// Runs once at the start of each block, so a control holds for the whole block. Port values are
// floats from the host; they are rounded and clamped here because the mixer and the voices take
// them as whole numbers.
void Instrument::ReadControls() {
    if (gain_ && *gain_ != lastGainDb_) {
        lastGainDb_ = *gain_;
        // The power is computed only when the port has changed. -20 dB gives 0.1 and 0 dB gives 1;
        // -90 dB and below count as full silence rather than a tiny factor.
        gainFactor_ = lastGainDb_ <= -90.0f ? 0.0f : std::pow(10.0f, lastGainDb_ / 20.0f);
    }
    // 0 is a value of its own: it makes the voices use the reference key of the project instead of
    // one set by the user.
    if (referencePort_) reference_ = std::clamp(int(std::lround(*referencePort_)), 0, 127);
    if (polyphony_)
        mixer_->SetPolyphony(std::clamp(int(std::lround(*polyphony_)), 1, voices::kMaxVoices));
    // The port counts dumps from 1 to 10, the mixer from 0 to 9: a port value of 3 selects dump 2.
    if (dump_) mixer_->SetDump(std::clamp(int(std::lround(*dump_)), 1, 10) - 1);
}

// Called from Run after the audio before the event has been rendered, so a note takes effect at
// its own frame. Event types other than MIDI, patch Get and patch Set are passed over.
void Instrument::HandleEvent(const LV2_Atom_Event& event) {
    if (event.body.type == uris_.MidiEvent) {
        // The raw MIDI bytes lie directly behind the atom's header, and body.size counts them
        // without that header.
        mixer_->HandleMidi(reinterpret_cast<const std::uint8_t*>(&event.body + 1),
                           int(event.body.size));
        return;
    }
    if (event.body.type != uris_.AtomObject) return;
    const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event.body);
    if (object->body.otype == uris_.PatchGet) {
        // The notify sequence of this run is already closed when events are handled, so the answer
        // goes out at the start of the next run.
        noticeDue_ = true;
        return;
    }
    if (object->body.otype != uris_.PatchSet) return;
    const LV2_Atom* property = nullptr;
    const LV2_Atom* value = nullptr;
    // Leaves a pointer null when the message lacks that key, which the test below relies on. The
    // closing 0 ends the variable argument list and must stay.
    lv2_atom_object_get(object, uris_.PatchProperty, &property, uris_.PatchValue, &value, 0);
    if (!property || property->type != uris_.AtomUrid ||
        reinterpret_cast<const LV2_Atom_URID*>(property)->body != uris_.Project || !value ||
        value->type != uris_.AtomPath)
        return;
    // The path goes to the worker as it came, followed by its terminating zero.
    struct {
        JobHeader Header;
        char Path[4096];
    } job{{Job::Load, nullptr}, {}};
    // One byte is kept back for the terminating zero, so at most 4095 bytes of the path are taken.
    // An atom path usually counts its own zero in its size; the second one does no harm, since
    // Work stops at the first.
    std::uint32_t length = std::min<std::uint32_t>(value->size, sizeof job.Path - 1);
    std::memcpy(job.Path, value + 1, length);
    job.Path[length] = '\0';
    // Only the used part of the buffer is queued, not the full 4096 bytes. Path has no alignment
    // of its own and so starts right after the header, which is what makes this size and the
    // offset used in Work agree.
    schedule_->schedule_work(schedule_->handle, std::uint32_t(sizeof(JobHeader) + length + 1),
                             &job);
}

// Tells the host which project is playing, in the same patch Set form that HandleEvent accepts. It
// must run while the sequence opened in Run is still open, and it writes nothing when no project
// is playing.
void Instrument::WriteProjectNotice() {
    if (!playing_) return;
    const std::string& path = playing_->Source.Path;
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_frame_time(&forge_, 0);
    lv2_atom_forge_object(&forge_, &frame, 0, uris_.PatchSet);
    lv2_atom_forge_key(&forge_, uris_.PatchProperty);
    lv2_atom_forge_urid(&forge_, uris_.Project);
    lv2_atom_forge_key(&forge_, uris_.PatchValue);
    lv2_atom_forge_path(&forge_, path.c_str(), std::uint32_t(path.size()));
    lv2_atom_forge_pop(&forge_, &frame);
}

// Runs on the audio thread, so file reading, decoding and the freeing of the old project are left
// to the worker. The swap comes first, so that the whole block plays from one project.
void Instrument::Run(std::uint32_t frames) {
    if (pending_) {
        // A restored project: the one before goes to the worker to be freed.
        JobHeader retire{Job::Free, const_cast<PreparedProject*>(playing_)};
        // The swap happens only if the worker has taken the old project. With a full queue the old
        // one plays on, pending_ stays set and the next run tries again. The first project
        // replaces nothing and needs no job.
        if (!playing_ || schedule_->schedule_work(schedule_->handle, sizeof retire, &retire) ==
                             LV2_WORKER_SUCCESS) {
            // A voice keeps a pointer to the stream its note started on, and that stream belongs
            // to the project being retired, so held notes cannot carry over into the new one.
            mixer_->Silence();
            playing_ = pending_;
            pending_ = nullptr;
            noticeDue_ = true;
        }
    }
    ReadControls();
    if (notify_) {
        // On entry the host gives the room in the port's buffer as the atom's size. It must be
        // read before the sequence head is written, because the head overwrites that field.
        const std::uint32_t capacity = notify_->atom.size;
        lv2_atom_forge_set_buffer(&forge_, reinterpret_cast<std::uint8_t*>(notify_), capacity);
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_sequence_head(&forge_, &frame, 0);
        if (noticeDue_) {
            WriteProjectNotice();
            noticeDue_ = false;
        }
        lv2_atom_forge_pop(&forge_, &frame);
    }
    std::uint32_t done = 0;
    // Renders from where the last piece ended up to end. For 256 frames with events at 0, 100 and
    // 100, the pieces are 0 to 100 and 100 to 256. An event at or before done renders nothing, and
    // one beyond the block is cut to its end.
    auto renderTo = [&](std::uint32_t end) {
        end = std::min(end, frames);
        if (end <= done || !left_) return;
        mix_->Render(left_ + done, int(end - done), gainFactor_);
        // The mix is mono, so the right channel is a copy of the left. A host may connect both
        // ports to one buffer, and then there is nothing to copy.
        if (rightOut_ && rightOut_ != left_) std::copy(left_ + done, left_ + end, rightOut_ + done);
        done = end;
    };
    if (midiIn_) {
        LV2_ATOM_SEQUENCE_FOREACH(midiIn_, event) {
            renderTo(std::uint32_t(std::max<std::int64_t>(event->time.frames, 0)));
            HandleEvent(*event);
        }
    }
    renderTo(frames);
    // Without a left buffer nothing was rendered, so the right one is cleared instead of keeping
    // what it held before.
    if (!left_ && rightOut_) std::fill_n(rightOut_, frames, 0.0f);
}

void Instrument::Remember(const ProjectSource& source) {
    std::lock_guard<std::mutex> hold(savedLock_);
    saved_ = source;
    hasSaved_ = true;
}

// Shared by Work and Restore, so it runs on the worker or on the thread that restores. It
// remembers the source as prepared, with its key rule filled in, and only after success: a failed
// load leaves the saved project as it was.
std::unique_ptr<PreparedProject> Instrument::Load(const ProjectSource& source) {
    std::string why;
    auto prepared = PrepareProject(source, why);
    if (!prepared) {
        lv2_log_error(&logger_, "Corvane: %s\n", why.c_str());
        return nullptr;
    }
    Remember(prepared->Source);
    return prepared;
}

// A project that cannot be read or played is logged and still reported as success: the job itself
// was carried out, and the project now playing goes on.
LV2_Worker_Status Instrument::Work(LV2_Worker_Respond_Function respond,
                                   LV2_Worker_Respond_Handle handle, std::uint32_t size,
                                   const void* data) {
    if (size < sizeof(JobHeader)) return LV2_WORKER_ERR_UNKNOWN;
    JobHeader header;
    // Copied out rather than cast, since the queue need not align its bytes for a struct with a
    // pointer.
    std::memcpy(&header, data, sizeof header);
    if (header.Kind == Job::Free) {
        delete header.Retired;
        return LV2_WORKER_SUCCESS;
    }
    // The length is bounded by the job's size, so a path without a terminating zero cannot lead
    // past the end of the data.
    std::string path(static_cast<const char*>(data) + sizeof header,
                     strnlen(static_cast<const char*>(data) + sizeof header, size - sizeof header));
    ProjectSource source;
    std::string why;
    if (!ReadProjectSource(path, source, why)) {
        lv2_log_error(&logger_, "Corvane: %s\n", why.c_str());
        return LV2_WORKER_SUCCESS;
    }
    auto prepared = Load(source);
    if (!prepared) return LV2_WORKER_SUCCESS;
    // Until the answer is accepted, prepared still owns the project, so a refused answer frees it
    // on return. Releasing it any earlier would leak it.
    LoadAnswer answer{prepared.get()};
    if (respond(handle, sizeof answer, &answer) != LV2_WORKER_SUCCESS) {
        lv2_log_error(&logger_, "Corvane: the host's worker queue is full; project %s dropped\n",
                      path.c_str());
        return LV2_WORKER_ERR_NO_SPACE;
    }
    prepared.release();  // the audio thread owns it now
    return LV2_WORKER_SUCCESS;
}

// Called by the host in the context of run, so it can use pending_ without a lock.
LV2_Worker_Status Instrument::WorkResponse(std::uint32_t size, const void* data) {
    if (size != sizeof(LoadAnswer)) return LV2_WORKER_ERR_UNKNOWN;
    LoadAnswer answer;
    std::memcpy(&answer, data, sizeof answer);
    if (pending_) {
        // Two loads finished before a run took the first: it is never played.
        JobHeader retire{Job::Free, pending_};
        if (schedule_->schedule_work(schedule_->handle, sizeof retire, &retire) !=
            LV2_WORKER_SUCCESS) {
            // Kept rather than freed here; the answer is dropped (and freed with the instance).
            retired_ = answer.Project;
            return LV2_WORKER_SUCCESS;
        }
    }
    // Swapped in at the start of the next run, with the one before sent back to be freed.
    pending_ = answer.Project;
    return LV2_WORKER_SUCCESS;
}

LV2_State_Status Instrument::Save(LV2_State_Store_Function store, LV2_State_Handle handle,
                                  const LV2_Feature* const* features) {
    ProjectSource source;
    {
        // The lock covers only the copy. The host's store calls come after it, so they cannot hold
        // up a worker that wants to remember a new project.
        std::lock_guard<std::mutex> hold(savedLock_);
        if (!hasSaved_) return LV2_STATE_SUCCESS;
        source = saved_;
    }
    const auto flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    store(handle, uris_.ProjectBytes, source.Bytes.data(), source.Bytes.size(), uris_.AtomChunk,
          flags);
    // The rule is stored beside the bytes because the project keeps it in a separate file, which
    // may be gone or changed when the session is opened again.
    const std::string keys = KeySettingsText(source.Keys.value_or(KeySettings{}));
    store(handle, uris_.KeyRule, keys.c_str(), keys.size() + 1, uris_.AtomString, flags);
    if (!source.Path.empty()) {
        const auto* mapPath =
            static_cast<const LV2_State_Map_Path*>(lv2_features_data(features, LV2_STATE__mapPath));
        const auto* freePath = static_cast<const LV2_State_Free_Path*>(
            lv2_features_data(features, LV2_STATE__freePath));
        // The host may turn the path into one that is valid within its session, and Restore turns
        // it back. The string it returns must be released with the host's own function where there
        // is one, and with free otherwise.
        char* abstract =
            mapPath ? mapPath->abstract_path(mapPath->handle, source.Path.c_str()) : nullptr;
        const char* path = abstract ? abstract : source.Path.c_str();
        store(handle, uris_.Project, path, std::strlen(path) + 1, uris_.AtomPath, flags);
        if (abstract) {
            if (freePath)
                freePath->free_path(freePath->handle, abstract);
            else
                std::free(abstract);
        }
    }
    return LV2_STATE_SUCCESS;
}

// The saved bytes decide what is played, so a session opens even when the project file has moved.
// The path then serves as a name, and as the source only when no bytes were saved.
LV2_State_Status Instrument::Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                                     const LV2_Feature* const* features) {
    std::size_t size = 0;
    std::uint32_t type = 0, flags = 0;
    ProjectSource source;
    if (const void* path = retrieve(handle, uris_.Project, &size, &type, &flags);
        path && type == uris_.AtomPath) {
        const auto* mapPath =
            static_cast<const LV2_State_Map_Path*>(lv2_features_data(features, LV2_STATE__mapPath));
        const auto* freePath = static_cast<const LV2_State_Free_Path*>(
            lv2_features_data(features, LV2_STATE__freePath));
        const char* text = static_cast<const char*>(path);
        char* absolute = mapPath ? mapPath->absolute_path(mapPath->handle, text) : nullptr;
        source.Path = absolute ? absolute : text;
        if (absolute) {
            if (freePath)
                freePath->free_path(freePath->handle, absolute);
            else
                std::free(absolute);
        }
    }
    const void* bytes = retrieve(handle, uris_.ProjectBytes, &size, &type, &flags);
    if (bytes && type == uris_.AtomChunk) {
        source.Bytes.assign(static_cast<const char*>(bytes), size);
        if (const void* keys = retrieve(handle, uris_.KeyRule, &size, &type, &flags);
            keys && type == uris_.AtomString) {
            // An unreadable rule leaves Keys empty, and PrepareProject then keeps the rule that
            // the decoded project holds.
            source.Keys = ParseKeySettingsText(std::string_view(
                static_cast<const char*>(keys), strnlen(static_cast<const char*>(keys), size)));
            if (!source.Keys)
                lv2_log_warning(&logger_,
                                "Corvane: the session's key rule is unreadable; the project's "
                                "own is used\n");
        }
    } else if (!source.Path.empty()) {
        // A session that kept only the path (written by hand): read the file.
        std::string why;
        if (!ReadProjectSource(source.Path, source, why)) {
            lv2_log_error(&logger_, "Corvane: %s\n", why.c_str());
            return LV2_STATE_ERR_UNKNOWN;
        }
    } else {
        return LV2_STATE_SUCCESS;  // a session saved before any project was chosen
    }
    auto prepared = Load(source);
    if (!prepared) return LV2_STATE_ERR_UNKNOWN;
    // Restore never runs beside run(): the project waits there for the next run to take it.
    delete pending_;
    pending_ = prepared.release();
    return LV2_STATE_SUCCESS;
}

// The C entry points.

LV2_Handle Instantiate(const LV2_Descriptor*, double rate, const char*,
                       const LV2_Feature* const* features) {
    LV2_URID_Map* map = nullptr;
    LV2_Worker_Schedule* schedule = nullptr;
    LV2_Log_Log* log = nullptr;
    const char* missing =
        lv2_features_query(features, LV2_LOG__log, &log, false, LV2_URID__map, &map, true,
                           LV2_WORKER__schedule, &schedule, true, nullptr);
    if (missing) {
        LV2_Log_Logger logger;
        lv2_log_logger_init(&logger, map, log);
        lv2_log_error(&logger, "Corvane: the host lacks the feature %s\n", missing);
        return nullptr;
    }
    auto* instrument = new (std::nothrow) Instrument(rate, map, schedule, log);
    if (instrument && !instrument->Ok()) {
        LV2_Log_Logger logger;
        lv2_log_logger_init(&logger, map, log);
        lv2_log_error(&logger, "Corvane: cannot resample to %g Hz\n", rate);
        delete instrument;
        return nullptr;
    }
    return instrument;
}

Instrument* Of(LV2_Handle handle) {
    return static_cast<Instrument*>(handle);
}

// The host keeps the pointers it gets here, so the tables are static. The lambdas capture nothing
// and so convert to the plain C function pointers that LV2 expects.
const void* ExtensionData(const char* uri) {
    static const LV2_Worker_Interface worker = {
        [](LV2_Handle h, LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle rh,
           std::uint32_t size, const void* data) { return Of(h)->Work(respond, rh, size, data); },
        [](LV2_Handle h, std::uint32_t size, const void* data) {
            return Of(h)->WorkResponse(size, data);
        },
        nullptr};
    static const LV2_State_Interface state = {
        [](LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle sh, std::uint32_t,
           const LV2_Feature* const* features) { return Of(h)->Save(store, sh, features); },
        [](LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle sh, std::uint32_t,
           const LV2_Feature* const* features) { return Of(h)->Restore(retrieve, sh, features); }};
    if (std::strcmp(uri, LV2_WORKER__interface) == 0) return &worker;
    if (std::strcmp(uri, LV2_STATE__interface) == 0) return &state;
    return nullptr;
}

// The order of the entries is fixed by LV2. The null one is deactivate, for which there is nothing
// to do.
const LV2_Descriptor kDescriptor = {
    kPluginUri,
    Instantiate,
    [](LV2_Handle h, std::uint32_t port, void* data) { Of(h)->Connect(port, data); },
    [](LV2_Handle h) { Of(h)->Activate(); },
    [](LV2_Handle h, std::uint32_t frames) { Of(h)->Run(frames); },
    nullptr,
    [](LV2_Handle h) { delete Of(h); },
    ExtensionData,
};

}  // namespace
}  // namespace corvane::plugin

// A host counts the index up from 0 until it gets null, so this reports a single plug-in.
extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(std::uint32_t index) {
    return index == 0 ? &corvane::plugin::kDescriptor : nullptr;
}
