// The envelope's runner for the block-wise loop: plain ramps between triggers and step ends.
#include "envelope_block.h"

#include <algorithm>

#include "block_io.h"
#include "envelope.h"
#include "signal_bus.h"

namespace corvane {

namespace {

// Samples from `from` on, before n, until the first trigger level; none when the envelope's
// own output is its sync input, whose coming samples are not yet written.
int UntilTrigger(const BlockPlan& plan, int module, const BlockIo& io, int from, int n) {
    if (plan.inputSource[module][0].origin == InputOrigin::OwnOutput) return 0;
    const SignalLevel* sync = io.in[0];
    if (sync[from] != FullScale && SteadyOverBlock(plan, module, io, 0, n)) return n - from;
    int j = from;
    while (j < n && sync[j] != FullScale) ++j;
    return j - from;
}

}  // namespace

// An envelope alone, a stretch at a time: one sample the general way (which may restart it or
// move it on to its next step), then every sample up to the next trigger or the end of the
// step, which does nothing but follow the ramp or hold the last level.
void RunEnvelopeAlone(SignalBus& bus, int module, int n) {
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
        if (s.step <= s.count) {
            // Samples whose counter still passes the step's end check.
            const std::int32_t room = s.duration[s.step] - s.counter + 1;
            if (room < run) run = room < 0 ? 0 : room;
            const std::int32_t previous = s.level[s.step - 1];
            const std::int32_t difference = s.level[s.step] - previous;
            const std::int32_t rate = s.rate[s.step];
            std::int32_t progress = s.progress;
            for (int k = j; k < j + run; ++k) {
                out[k] = EnvelopeRampLevel(previous, difference, progress);
                progress += rate;
            }
            s.progress = progress;
        } else {
            std::fill_n(out + j, run, s.level[s.count]);
        }
        s.counter += run;
        j += run;
    }
    stored = s;
}

}  // namespace corvane
