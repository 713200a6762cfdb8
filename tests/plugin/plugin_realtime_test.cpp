// The plug-in's run() on the audio thread: at every block size from 1 to 8192, at 44100 Hz and
// resampled, with notes, the pedal and a project arriving, it allocates and locks nothing.
#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "lilv_host.h"

namespace corvane::testing {
namespace {

TEST(PluginRealTime, RunAllocatesAndLocksNothing) {
    const std::string project = std::string(CORVANE_EXAMPLES_DIR) + "/sync-lead.CVN";
    for (double rate : {44100.0, 48000.0}) {
        SCOPED_TRACE(rate);
        LilvHost host(rate);
        ASSERT_TRUE(host.Ok());
        RealTimeCounts counts;
        std::unique_ptr<CountRealTime> guard;
        host.OnRunStart = [&] { guard = std::make_unique<CountRealTime>(); };
        host.OnRunEnd = [&] {
            RealTimeCounts c = guard->Counts();
            guard.reset();
            counts.Allocations += c.Allocations;
            counts.Locks += c.Locks;
        };
        host.SetProject(project);
        host.Run(64);
        int key = 30;
        for (std::uint32_t size :
             {1u, 2u, 3u, 64u, 100u, 128u, 1000u, 1024u, 4096u, 8191u, 8192u}) {
            for (int round = 0; round < 3; ++round) {
                host.SetControl("polyphony", float(1 + key % 32));
                host.SetControl("gain", float(-(key % 12)));
                std::vector<MidiAt> events = {
                    {0, {0x90, std::uint8_t(key % 128), 100}},
                    {size / 2, {0xB0, 64, std::uint8_t(round == 1 ? 127 : 0)}},
                    {size - 1, {0x80, std::uint8_t((key + 90) % 128), 0}}};
                host.Run(size, events);
                key += 29;
            }
            host.Left.clear();
            host.Right.clear();
        }
        // A project arriving while notes sound is swapped in by run() too.
        host.SetProject(project);
        host.Run(256, {{0, {0x90, 60, 127}}});
        host.Run(256);
        EXPECT_EQ(counts.Allocations, 0);
        EXPECT_EQ(counts.Locks, 0);
        EXPECT_TRUE(host.Log.empty());
        // And it played.
        float peak = 0;
        for (float s : host.Left) peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.01f);
    }
}

}  // namespace
}  // namespace corvane::testing
