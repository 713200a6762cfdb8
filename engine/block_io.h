// A module's reads and writes on the block buffers, for the runners of the block-wise loop.
#pragma once

#include <cstddef>
#include <cstring>

#include "block_plan.h"

namespace corvane {

// A tick's reads and writes on the block buffers, at sample j of the block.
struct BlockIo {
    const SignalLevel* in[InputsPerModule];
    SignalLevel* main;
    SignalLevel* sync;
    int j;
    SignalLevel In(int k) const { return in[k][j]; }
    void SetMain(SignalLevel v) const { main[j] = v; }
    void SetSync(SignalLevel v) const { sync[j] = v; }
};

// The same, for a module whose sync output no input reads: only its last value is kept, for
// the output table, which saves a store a sample.
struct BlockIoUnreadSync : BlockIo {
    mutable SignalLevel lastSync = 0;
    void SetSync(SignalLevel v) const { lastSync = v; }
};

// The sum of `module`'s inputs first … first + count − 1, leaving out those that `skip` says
// come some other way.
template <class Skip>
InputSum SumOfInputs(const BlockPlan& plan, int module, int first, int count, Skip skip) {
    InputSum sum{{}, 0, 0};
    for (int k = first; k < first + count; ++k) {
        if (skip(k)) continue;
        const SignalLevel* row = plan.inputBase[module][k];
        if (plan.inputSource[module][k].origin == InputOrigin::Constant)
            sum.constant += row[0];  // a steady row holds one level throughout
        else
            sum.rows[sum.moving++] = row;
    }
    return sum;
}

inline BlockIo IoAtBlockStart(BlockPlan& plan, int module) {
    BlockIo io{{}, &plan.outputs[module][0][1], &plan.outputs[module][1][1], 0};
    for (int k = 0; k < InputsPerModule; ++k) io.in[k] = plan.inputBase[module][k];
    return io;
}

// Whether input k holds one level over the block's n samples. An input that reads the
// module's own output is never taken for steady: that row is being written as the block runs.
inline bool SteadyOverBlock(const BlockPlan& plan, int module, const BlockIo& io, int k, int n) {
    switch (plan.inputSource[module][k].origin) {
        case InputOrigin::Constant:
            return true;
        case InputOrigin::OwnOutput:
            return false;
        case InputOrigin::EarlierModule:
        case InputOrigin::LaterModule:
            break;
    }
    // Every level equal to the one before it; memcmp runs on vectors.
    const SignalLevel* row = io.in[k];
    return n < 2 || std::memcmp(row + 1, row, (n - 1) * sizeof row[0]) == 0;
}

}  // namespace corvane
