// The low-pass filter's runners for the block-wise loop: a filter alone, and filters feeding
// one another's cut-off.
#pragma once

namespace corvane {

struct SignalBus;

// Filter `module`, in a group of its own, for n samples.
void RunFilterAlone(SignalBus& bus, int module, int n);

// A feedback group of `size` filters and nothing else, for n samples.
void RunFilterGroup(SignalBus& bus, const int* members, int size, int n);

}  // namespace corvane
