// A small LV2 host on lilv for the plug-in's tests: loads the bundle named by LV2_PATH, runs it
// block by block with MIDI in, does its worker's jobs between blocks and keeps its log.
#pragma once

#include <lilv/lilv.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace corvane::testing {

inline constexpr const char* kPluginUri = "urn:corvane:instrument";

struct MidiAt {
    std::uint32_t Frame = 0;  // within the block
    std::vector<std::uint8_t> Bytes;
};

class LilvHost {
  public:
    explicit LilvHost(double rate = 44100.0);
    ~LilvHost();
    bool Ok() const { return instance_ != nullptr; }

    // Sends patch:Set of the project property with the next block, then does the load.
    void SetProject(const std::string& path);
    void Ask();  // patch:Get with the next block
    void SetControl(const std::string& symbol, float value);

    // One block: the events, then the worker's jobs and their answers. Appends the outputs.
    void Run(std::uint32_t frames, const std::vector<MidiAt>& events = {});
    // Runs only the plug-in's run(), leaving the worker's jobs waiting.
    void RunOnly(std::uint32_t frames, const std::vector<MidiAt>& events = {});
    void DoWork();

    bool SaveState(const std::string& dir);
    bool RestoreState(const std::string& dir);

    // Called just around the plug-in's run(), on its thread.
    std::function<void()> OnRunStart, OnRunEnd;

    std::vector<float> Left, Right;
    std::vector<std::string> Log;
    // Paths the plug-in's notifications named, in order.
    std::vector<std::string> Notices;

    std::uint32_t Map(const char* uri);
    const char* Unmap(std::uint32_t urid);

  private:
    friend struct HostCallbacks;
    void ReadNotify();

    LilvWorld* world_ = nullptr;
    const LilvPlugin* plugin_ = nullptr;
    LilvInstance* instance_ = nullptr;
    std::map<std::string, std::uint32_t> ids_;
    std::vector<std::string> uris_;
    // Filled from run(): room made up front, as a real host's ring buffer has it.
    std::vector<std::vector<std::uint8_t>> jobs_;
    std::size_t jobCount_ = 0;
    std::deque<std::vector<std::uint8_t>> answers_;
    std::map<std::string, std::uint32_t> portIndex_;
    std::vector<float> controls_;
    std::vector<std::uint64_t> midiIn_, notify_;
    std::vector<float> left_, right_;
    std::vector<std::string> pendingPaths_;
    bool pendingGet_ = false;
    struct Features;
    std::unique_ptr<Features> features_;
};

}  // namespace corvane::testing
