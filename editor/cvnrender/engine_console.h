// The engine's console when cvnrender runs on a terminal: a pseudo-terminal of its own, relayed.
#pragma once

namespace corvane::render {

// On a terminal the engine must see one, or it thins its progress redraws as it does for a
// log; a pseudo-terminal lets cvnrender read its text and leave out the prompt it answers.
struct EngineConsole {
    int Master = -1;  // cvnrender's end, read by RelayEngineConsole
    int Slave = -1;   // the engine's standard output
    bool Open() const { return Master >= 0; }
};

// A pseudo-terminal when standard output is a terminal, else none: then the engine writes to
// cvnrender's standard output itself, as before. Both ends close on exec.
EngineConsole OpenEngineConsole();

// Copies the engine's console text to standard output until the engine's end has closed,
// leaving out the closing prompt, and closes master. A failed write to standard output stops
// the copying but not the reading, so the engine never blocks on a full console.
void RelayEngineConsole(int master);

}  // namespace corvane::render
