// The envelope's runner for the block-wise loop: plain ramps between triggers and step ends.
#include "envelope_block.h"

#include <algorithm>

#include "block_io.h"
#include "envelope.h"
#include "path_counts.h"
#include "signal_bus.h"

namespace corvane {

namespace {

// Whether the envelope's sync input is its own output, which restarts it on the sample after
// its output reaches the trigger level.
bool TriggersItself(const BlockPlan& plan, int module) {
    return plan.inputSource[module][0].origin == InputOrigin::OwnOutput;
}

// Samples from `from` on, before n, until the first trigger level. An envelope that triggers
// itself has its coming inputs still unwritten: all of them, then, and the ramp below stops
// at its own trigger.
int UntilTrigger(const BlockPlan& plan, int module, const BlockIo& io, int from, int n) {
    if (TriggersItself(plan, module)) return n - from;
    const SignalLevel* sync = io.in[0];
    if (sync[from] != FullScale && SteadyOverBlock(plan, module, io, 0, n)) return n - from;
    int j = from;
    while (j < n && sync[j] != FullScale) ++j;
    return j - from;
}

}  // namespace

// An envelope alone, a stretch at a time: one sample the general way (which may restart it or
// move it on to its next step), then every sample up to the next trigger or the end of the
// step, which does nothing but follow the ramp or hold the last level. An envelope that
// triggers itself runs its ramp up to and including the sample whose output is the trigger
// level.
void RunEnvelopeAlone(SignalBus& bus, int module, int n) {
    const bool triggersItself = TriggersItself(bus.Blocks, module);
    EnvelopeState& stored = bus.States[module].envelope;
    EnvelopeState s = stored;
    BlockIo io = IoAtBlockStart(bus.Blocks, module);
    SignalLevel* out = io.main;
    int j = 0;
    while (j < n) {
        io.j = j++;
        EnvelopeStep(s, io);
        if (j == n) break;
        int run = UntilTrigger(bus.Blocks, module, io, j, n);
        // The sample just written restarts the envelope on the next one.
        if (triggersItself && out[j - 1] == FullScale) run = 0;
        if (s.step <= s.count) {
            CountPath(DataPath::EnvelopeRamp);
            // Samples whose countdown still passes the step's end check.
            const std::int32_t room = s.countdown + 1;
            if (room < run) run = room < 0 ? 0 : room;
            const std::int32_t previous = s.from;
            const std::int32_t difference = s.difference;
            const std::int32_t rate = s.increment;
            std::int32_t progress = s.progress;
            if (triggersItself) {
                int k = j;
                while (k < j + run) {
                    const SignalLevel level = EnvelopeRampLevel(previous, difference, progress);
                    out[k++] = level;
                    progress += rate;
                    if (level == FullScale) break;
                }
                run = k - j;
            } else {
                for (int k = j; k < j + run; ++k) {
                    out[k] = EnvelopeRampLevel(previous, difference, progress);
                    progress += rate;
                }
            }
            s.progress = progress;
        } else {
            CountPath(DataPath::EnvelopeHold);
            std::fill_n(out + j, run, static_cast<SignalLevel>(s.from));
        }
        s.countdown -= run;
        j += run;
    }
    stored = s;
}

}  // namespace corvane
