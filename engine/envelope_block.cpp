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

// How many samples from j on (before n) do nothing but follow the current step, as the
// envelope stands after sample j − 1: no trigger among them, and the step's end check passing
// before each.
int StretchFrom(const BlockPlan& plan, int module, const BlockIo& io, const EnvelopeState& s, int j,
                int n) {
    // The sample just written restarts an envelope that triggers itself on the next one.
    if (TriggersItself(plan, module) && io.main[j - 1] == FullScale) return 0;
    int run = UntilTrigger(plan, module, io, j, n);
    if (s.step <= s.count) {
        // Samples whose countdown still passes the step's end check.
        const std::int32_t room = s.countdown + 1;
        if (room < run) run = room < 0 ? 0 : room;
    }
    return run;
}

// The current step's ramp over out[j …], run samples, or up to and including the first at the
// trigger level where the envelope triggers itself; the samples written.
template <bool TriggersItself>
int FollowRamp(EnvelopeState& s, SignalLevel* out, int j, int run) {
    CountPath(DataPath::EnvelopeRamp);
    const std::int32_t previous = s.from;
    const std::int32_t difference = s.difference;
    const std::int32_t rate = s.increment;
    std::int32_t progress = s.progress;
    int k = j;
    if constexpr (TriggersItself) {
        while (k < j + run) {
            const SignalLevel level = EnvelopeRampLevel(previous, difference, progress);
            out[k++] = level;
            progress += rate;
            if (level == FullScale) break;
        }
    } else {
        for (; k < j + run; ++k) {
            out[k] = EnvelopeRampLevel(previous, difference, progress);
            progress += rate;
        }
    }
    s.progress = progress;
    s.countdown -= k - j;
    return k - j;
}

// A finished envelope's last level over out[j … j + run).
int HoldLevel(EnvelopeState& s, SignalLevel* out, int j, int run) {
    CountPath(DataPath::EnvelopeHold);
    std::fill_n(out + j, run, static_cast<SignalLevel>(s.from));
    s.countdown -= run;
    return run;
}

}  // namespace

// An envelope alone, a stretch at a time: one sample the general way (which may restart it or
// move it on to its next step), then every sample up to the next trigger or the end of the
// step, which does nothing but follow the ramp or hold the last level.
//
// Why a stretch is the same as its samples' EnvelopeStep: within it no sync input is at the
// trigger level (UntilTrigger; an envelope that triggers itself stops after the sample whose
// output is that level, the sync its next sample reads), so the restart never happens; the
// countdown before the k-th sample of the stretch is the countdown after the general sample
// less k, at least 0 for k below room, so the step never moves on. What remains of each
// tick is the output from the ramp, the progress by its rate and the countdown by one, which
// FollowRamp does with the same values in the same order. A finished envelope's difference and
// rate are 0, so its ramp is its last level at every sample and its progress stays put, which
// is HoldLevel; its countdown starts above any run's samples and never falls below 0.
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
        const int run = StretchFrom(bus.Blocks, module, io, s, j, n);
        if (s.step > s.count)
            j += HoldLevel(s, out, j, run);
        else if (triggersItself)
            j += FollowRamp<true>(s, out, j, run);
        else
            j += FollowRamp<false>(s, out, j, run);
    }
    stored = s;
}

}  // namespace corvane
