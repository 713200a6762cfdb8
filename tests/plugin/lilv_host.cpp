// A small LV2 host on lilv for the plug-in's tests.
#include "lilv_host.h"

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/log/log.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace corvane::testing {

namespace {
// Loads the plug-in through lilv, offers it the host features it needs and drives it block by
// block on the calling thread. Requests wait in the host until the next run, which writes them
// with the MIDI events into the input sequence, runs the plug-in, then gathers its audio and
// notices. Work the plug-in schedules during a run is only copied into slots; DoWork carries it
// out afterwards, so a test decides when the slow part happens. State is saved and restored
// through the same instance and features.
constexpr std::uint32_t kMaxBlock = 8192;
// In bytes, while the two atom buffers are sized as kAtomBytes / 8 elements: 65536 bytes are 8192
// elements. The element type has to be eight bytes wide, or the capacity told to the forge and to
// the plug-in is wrong.
constexpr std::size_t kAtomBytes = 1 << 16;
}  // namespace

// The feature entries and the list point at other members of the same object, so it must not be
// copied or moved once filled in. It has to outlive the instance, which may keep these pointers.
struct LilvHost::Features {
    LV2_URID_Map map;
    LV2_URID_Unmap unmap;
    LV2_Worker_Schedule schedule;
    LV2_Log_Log log;
    LV2_Feature mapFeature, unmapFeature, scheduleFeature, logFeature;
    const LV2_Feature* list[5];
};

// LV2 calls plain C functions with an opaque handle. The constructor passes the host itself as
// every handle, and these functions cast it back.
struct HostCallbacks {
    static LV2_URID Map(LV2_URID_Map_Handle h, const char* uri) {
        return static_cast<LilvHost*>(h)->Map(uri);
    }
    static const char* Unmap(LV2_URID_Unmap_Handle h, LV2_URID urid) {
        return static_cast<LilvHost*>(h)->Unmap(urid);
    }
    // Called from inside run(), so it copies into a slot reserved beforehand and does not
    // allocate. The copy is needed because the caller's data is only good during the call.
    static LV2_Worker_Status Schedule(LV2_Worker_Schedule_Handle h, std::uint32_t size,
                                      const void* data) {
        auto* host = static_cast<LilvHost*>(h);
        // Jobs must fit the reserved capacity, the same request for every slot, so the first one
        // stands for all. A full queue or a larger job is refused rather than grown.
        if (host->jobCount_ == host->jobs_.size() || size > host->jobs_[0].capacity())
            return LV2_WORKER_ERR_NO_SPACE;
        auto* bytes = static_cast<const std::uint8_t*>(data);
        host->jobs_[host->jobCount_++].assign(bytes, bytes + size);
        return LV2_WORKER_SUCCESS;
    }
    static LV2_Worker_Status Respond(LV2_Worker_Respond_Handle h, std::uint32_t size,
                                     const void* data) {
        auto* bytes = static_cast<const std::uint8_t*>(data);
        static_cast<LilvHost*>(h)->answers_.emplace_back(bytes, bytes + size);
        return LV2_WORKER_SUCCESS;
    }
    // Texts longer than 2047 characters are cut in the log, while the returned length is that of
    // the whole text, as with vsnprintf.
    static int Vprintf(LV2_Log_Handle h, LV2_URID, const char* format, va_list args) {
        char text[2048];
        int n = std::vsnprintf(text, sizeof text, format, args);
        static_cast<LilvHost*>(h)->Log.emplace_back(text);
        return n;
    }
    static int Printf(LV2_Log_Handle h, LV2_URID type, const char* format, ...) {
        va_list args;
        va_start(args, format);
        int n = Vprintf(h, type, format, args);
        va_end(args);
        return n;
    }
};

// Numbers start at 1 because 0 means no URID in LV2. A URI seen before keeps its number, and
// number n is found at uris_[n - 1], so the two containers must grow together.
std::uint32_t LilvHost::Map(const char* uri) {
    auto [it, added] = ids_.emplace(uri, std::uint32_t(uris_.size() + 1));
    if (added) uris_.emplace_back(uri);
    return it->second;
}

// Zero and numbers never handed out give null.
const char* LilvHost::Unmap(std::uint32_t urid) {
    return urid >= 1 && urid <= uris_.size() ? uris_[urid - 1].c_str() : nullptr;
}

LilvHost::LilvHost(double rate)
    : jobs_(16),
      midiIn_(kAtomBytes / 8),
      notify_(kAtomBytes / 8),
      left_(kMaxBlock),
      right_(kMaxBlock) {
    // Sets the size limit that Schedule checks, before the plug-in exists and can schedule
    // anything.
    for (auto& job : jobs_) job.reserve(8192);
    features_ = std::make_unique<Features>();
    Features& f = *features_;
    f.map = {this, &HostCallbacks::Map};
    f.unmap = {this, &HostCallbacks::Unmap};
    f.schedule = {this, &HostCallbacks::Schedule};
    f.log = {this, &HostCallbacks::Printf, &HostCallbacks::Vprintf};
    f.mapFeature = {LV2_URID__map, &f.map};
    f.unmapFeature = {LV2_URID__unmap, &f.unmap};
    f.scheduleFeature = {LV2_WORKER__schedule, &f.schedule};
    f.logFeature = {LV2_LOG__log, &f.log};
    f.list[0] = &f.mapFeature;
    f.list[1] = &f.unmapFeature;
    f.list[2] = &f.scheduleFeature;
    f.list[3] = &f.logFeature;
    // LV2 finds the end of the feature list by this null.
    f.list[4] = nullptr;

    world_ = lilv_world_new();
    lilv_world_load_all(world_);  // LV2_PATH names the build tree's bundle
    LilvNode* uri = lilv_new_uri(world_, kPluginUri);
    plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
    lilv_node_free(uri);
    // Without a plug-in or an instance the constructor ends early, with no ports connected.
    if (!plugin_) return;
    instance_ = lilv_plugin_instantiate(plugin_, rate, f.list);
    if (!instance_) return;

    const std::uint32_t ports = lilv_plugin_get_num_ports(plugin_);
    // Sized once, before any address is taken: the plug-in keeps pointers to these elements, and a
    // later resize would leave them dangling.
    controls_.assign(ports, 0.0f);
    std::vector<float> defaults(ports);
    lilv_plugin_get_port_ranges_float(plugin_, nullptr, nullptr, defaults.data());
    for (std::uint32_t i = 0; i < ports; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, i);
        std::string symbol = lilv_node_as_string(lilv_port_get_symbol(plugin_, port));
        portIndex_[symbol] = i;
        controls_[i] = defaults[i];
    }
    // Each port gets its own float by default; the four ports named here get a whole buffer
    // instead. All of them are connected before activation.
    for (auto& [symbol, i] : portIndex_) {
        void* buffer = &controls_[i];
        if (symbol == "control") buffer = midiIn_.data();
        if (symbol == "notify") buffer = notify_.data();
        if (symbol == "out_left") buffer = left_.data();
        if (symbol == "out_right") buffer = right_.data();
        lilv_instance_connect_port(instance_, i, buffer);
    }
    lilv_instance_activate(instance_);
}

// The order matters: deactivating may still leave work, the work needs the living instance, and
// the instance must go before the world that holds its plug-in's data.
LilvHost::~LilvHost() {
    if (instance_) {
        lilv_instance_deactivate(instance_);
        DoWork();  // a project to free, perhaps
        lilv_instance_free(instance_);
    }
    lilv_world_free(world_);
}

// Only queued. The path reaches the plug-in at frame 0 of the next run, and loading may then need
// DoWork as well.
void LilvHost::SetProject(const std::string& path) {
    pendingPaths_.push_back(path);
}
void LilvHost::Ask() {
    pendingGet_ = true;
}
// The plug-in reads the new value at its next run, through the pointer connected to this element.
// An unknown symbol throws std::out_of_range.
void LilvHost::SetControl(const std::string& symbol, float value) {
    controls_[portIndex_.at(symbol)] = value;
}

// Splits long runs to fit the audio buffers: 10000 frames run as 8192 and then 1808. Jobs
// scheduled meanwhile stay queued, so a test can look at the plug-in before its work is done.
void LilvHost::RunOnly(std::uint32_t frames, const std::vector<MidiAt>& events) {
    while (frames > 0) {
        const std::uint32_t n = std::min(frames, kMaxBlock);
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, &features_->map);
        lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(midiIn_.data()),
                                  kAtomBytes);
        LV2_Atom_Forge_Frame sequence;
        // The sequence and each object in it stay open until popped, and whatever is written
        // meanwhile counts towards their size. Each event needs its frame time first.
        lv2_atom_forge_sequence_head(&forge, &sequence, 0);
        for (const std::string& path : pendingPaths_) {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time(&forge, 0);
            lv2_atom_forge_object(&forge, &object, 0, Map(LV2_PATCH__Set));
            lv2_atom_forge_key(&forge, Map(LV2_PATCH__property));
            lv2_atom_forge_urid(&forge, Map("urn:corvane:instrument:project"));
            lv2_atom_forge_key(&forge, Map(LV2_PATCH__value));
            lv2_atom_forge_path(&forge, path.c_str(), std::uint32_t(path.size()));
            lv2_atom_forge_pop(&forge, &object);
        }
        // Emptied after the first block, so each path is sent once however many blocks follow.
        pendingPaths_.clear();
        if (pendingGet_) {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time(&forge, 0);
            lv2_atom_forge_object(&forge, &object, 0, Map(LV2_PATCH__Get));
            lv2_atom_forge_pop(&forge, &object);
            pendingGet_ = false;
        }
        // Events are written in the order given, and a sequence has to run forward in time, so the
        // caller passes them sorted by frame.
        for (const MidiAt& event : events) {
            if (event.Frame >= n) continue;
            lv2_atom_forge_frame_time(&forge, event.Frame);
            lv2_atom_forge_atom(&forge, std::uint32_t(event.Bytes.size()),
                                Map(LV2_MIDI__MidiEvent));
            lv2_atom_forge_write(&forge, event.Bytes.data(), std::uint32_t(event.Bytes.size()));
        }
        lv2_atom_forge_pop(&forge, &sequence);
        auto* notify = reinterpret_cast<LV2_Atom_Sequence*>(notify_.data());
        // Before a run, the header of an output atom port tells the plug-in the room for the body,
        // here 65536 - 8 = 65528 bytes. Type 0 also overwrites the previous block's sequence type,
        // so a run that writes nothing is not read as old notices.
        notify->atom.type = 0;
        notify->atom.size = kAtomBytes - sizeof(LV2_Atom);
        if (OnRunStart) OnRunStart();
        lilv_instance_run(instance_, n);
        if (OnRunEnd) OnRunEnd();
        // Has to come before the next block, which reuses the notify buffer.
        ReadNotify();
        Left.insert(Left.end(), left_.begin(), left_.begin() + n);
        Right.insert(Right.end(), right_.begin(), right_.begin() + n);
        frames -= n;
    }
}

// Keeps the paths from patch Set messages and passes over everything else. The final 0 in the
// query ends its argument list, and a message without a value leaves the pointer null.
void LilvHost::ReadNotify() {
    auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(notify_.data());
    if (sequence->atom.type != Map(LV2_ATOM__Sequence)) return;
    LV2_ATOM_SEQUENCE_FOREACH(sequence, event) {
        if (event->body.type != Map(LV2_ATOM__Object)) continue;
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
        if (object->body.otype != Map(LV2_PATCH__Set)) continue;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get(object, Map(LV2_PATCH__value), &value, 0);
        if (value && value->type == Map(LV2_ATOM__Path))
            Notices.emplace_back(static_cast<const char*>(LV2_ATOM_BODY_CONST(value)));
    }
}

void LilvHost::DoWork() {
    const auto* worker = static_cast<const LV2_Worker_Interface*>(
        lilv_instance_get_extension_data(instance_, LV2_WORKER__interface));
    // Handling an answer may schedule another job, so this goes on until both queues are empty.
    while (jobCount_ > 0 || !answers_.empty()) {
        for (std::size_t j = 0; j < jobCount_; ++j)
            worker->work(lilv_instance_get_handle(instance_), &HostCallbacks::Respond, this,
                         std::uint32_t(jobs_[j].size()), jobs_[j].data());
        // Reset before the answers are delivered: a job scheduled by work_response then takes the
        // first slot and is done in the next round, where a later reset would lose it.
        jobCount_ = 0;
        while (!answers_.empty()) {
            std::vector<std::uint8_t> answer = std::move(answers_.front());
            answers_.pop_front();
            worker->work_response(lilv_instance_get_handle(instance_), std::uint32_t(answer.size()),
                                  answer.data());
        }
    }
}

// The work comes after the audio, so what a job changes is heard from the next run on.
void LilvHost::Run(std::uint32_t frames, const std::vector<MidiAt>& events) {
    RunOnly(frames, events);
    DoWork();
}

namespace {
const void* PortValue(const char* symbol, void* user, std::uint32_t* size, std::uint32_t* type) {
    auto* host = static_cast<LilvHost*>(user);
    (void)symbol;
    (void)host;
    *size = 0;
    *type = 0;
    return nullptr;  // control ports are not part of what the tests restore
}
// Restoring leaves the control ports as the host has them.
void SetPortValue(const char*, void*, const void*, std::uint32_t, std::uint32_t) {}
}  // namespace

bool LilvHost::SaveState(const std::string& dir) {
    // As real hosts do: files outside the session are linked from it. Without a scratch folder
    // lilv takes every file for one of its own and moves it into the session.
    const std::string scratch = dir + ".scratch";
    // The scratch folder takes files the plug-in makes; the copies, the links and the state itself
    // all go to the session folder.
    LilvState* state = lilv_state_new_from_instance(
        plugin_, instance_, &features_->map, scratch.c_str(), dir.c_str(), dir.c_str(), dir.c_str(),
        PortValue, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features_->list);
    if (!state) return false;
    int failed = lilv_state_save(world_, &features_->map, &features_->unmap, state, nullptr,
                                 dir.c_str(), "state.ttl");
    lilv_state_free(state);
    return failed == 0;
}

// False means that the state file could not be loaded. Jobs the plug-in schedules while restoring
// wait for the next DoWork.
bool LilvHost::RestoreState(const std::string& dir) {
    const std::string file = dir + "/state.ttl";
    LilvState* state = lilv_state_new_from_file(world_, &features_->map, nullptr, file.c_str());
    if (!state) return false;
    lilv_state_restore(state, instance_, SetPortValue, this, 0, features_->list);
    lilv_state_free(state);
    return true;
}

}  // namespace corvane::testing
