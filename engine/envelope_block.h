// The envelope's runner for the block-wise loop.
#pragma once

namespace corvane {

struct SignalBus;

// Envelope `module`, in a group of its own, for n samples.
void RunEnvelopeAlone(SignalBus& bus, int module, int n);

}  // namespace corvane
