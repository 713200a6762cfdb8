// The example projects, built with the model: each a small lesson in patching.
#include "example_patches.h"

#include <initializer_list>
#include <utility>

#include "editor/model/editor_state.h"

namespace corvane::examples {
namespace {

// Pitch and cut-off levels: 100 a semitone, 6900 is A4 (440 Hz).
constexpr std::int16_t kA1 = 3300, kA2 = 4500, kA3 = 5700, kC4 = 6000, kE4 = 6400, kA4 = 6900;
constexpr std::int16_t kC3 = 4800;

// Resonance level for a damping ratio: 12000 - zeta * 6000.
constexpr std::int16_t Resonance(double zeta) {
    return static_cast<std::int16_t>(12000 - zeta * 6000);
}

// Unit list positions (what the dialogs show first).
constexpr std::int16_t kFastHzPosition = 0;     // in a pitch input's list
constexpr std::int16_t kSemitonesPosition = 2;  // in the envelope's list of all ten units

void Connect(Patch& patch, int fromCell, int output, int toCell, int input) {
    EditorState state;
    state.Cells = patch;
    state.PendingSource = {static_cast<std::int16_t>(fromCell), static_cast<std::int16_t>(output)};
    state.PendingDestination = {static_cast<std::int16_t>(toCell),
                                static_cast<std::int16_t>(input)};
    MakeConnection(state);
    patch = state.Cells;
}

CellRecord& Place(Patch& patch, int cell, int type, const std::string& label) {
    PlaceModule(patch, cell, type);
    patch[cell].Identifier = label;
    return patch[cell];
}

// Sets an envelope's start level and its steps as (level, milliseconds) pairs.
void Steps(CellRecord& env, std::int16_t start,
           std::initializer_list<std::pair<std::int16_t, std::int16_t>> steps) {
    env.Params[kEnvStartLevel] = start;
    int j = 1;
    for (auto [level, ms] : steps) {
        env.Params[kEnvStartLevel + j] = level;
        env.Params[kEnvFirstTime + j - 1] = ms;
        ++j;
    }
    env.Params[kEnvStepCount] = static_cast<std::int16_t>(steps.size());
}

CellRecord& Dump(Patch& patch, int cell, const std::string& fileName) {
    CellRecord& dump = Place(patch, cell, kFileDump, "Out");
    dump.SampleFileName = fileName;
    return dump;
}

// A sawtooth at A1 through a resonant filter whose cut-off an envelope opens fast and closes
// slowly: the filter shapes both the tone and the loudness of the note.
Patch BassSweep() {
    Patch patch = EmptyPatch();
    CellRecord& osc = Place(patch, 0, kOscillator, "Saw A1");
    osc.InputLevel[1] = kA1;
    osc.InputUnit[1] = kFastHzPosition;
    CellRecord& env = Place(patch, 5, kEnvelopeGenerator, "Sweep");
    Steps(env, 0, {{9600, 25}, {5400, 500}, {2400, 900}, {0, 700}});
    env.Params[kEnvLevelUnit] = kSemitonesPosition;
    CellRecord& filter = Place(patch, 1, kLowPassFilter, "Low-pass");
    filter.InputLevel[5] = Resonance(0.35);
    Dump(patch, 2, "BASS.WAV");
    Connect(patch, 0, 1, 1, 1);  // saw -> filter audio
    Connect(patch, 5, 1, 1, 2);  // envelope -> cut-off
    Connect(patch, 1, 1, 2, 1);  // filter -> file dump
    return patch;
}

// The master oscillator's sync output restarts the slave on every cycle, so the slave keeps the
// master's pitch while an envelope sweeps the slave's own frequency: the sweep moves the
// harmonics, not the note.
Patch SyncLead() {
    Patch patch = EmptyPatch();
    CellRecord& master = Place(patch, 0, kOscillator, "Master");
    master.InputLevel[1] = kA3;
    CellRecord& sweep = Place(patch, 5, kEnvelopeGenerator, "Sync sweep");
    Steps(sweep, 0, {{3600, 700}, {1200, 600}, {2800, 500}, {700, 900}, {1900, 800}});
    sweep.Params[kEnvLevelUnit] = kSemitonesPosition;
    CellRecord& slave = Place(patch, 1, kOscillator, "Slave");
    slave.InputLevel[1] = kA3;
    CellRecord& filter = Place(patch, 2, kLowPassFilter, "Soften");
    filter.InputLevel[2] = 10200;
    filter.InputLevel[5] = Resonance(0.8);
    Dump(patch, 3, "SYNCLEAD.WAV");
    Connect(patch, 0, 2, 1, 5);  // master sync output -> slave sync input
    Connect(patch, 5, 1, 1, 2);  // sweep -> slave freq mod 1
    Connect(patch, 1, 1, 2, 1);  // slave -> filter
    Connect(patch, 2, 1, 3, 1);  // filter -> file dump
    return patch;
}

// A pulse wave whose width an envelope moves slowly back and forth, under a filter that swells
// open and closes again: the moving width gives the pad its chorus-like motion.
Patch PwmPad() {
    Patch patch = EmptyPatch();
    CellRecord& width = Place(patch, 5, kEnvelopeGenerator, "Width");
    // Kept near the middle: a pulse far from square carries a large offset, which a low-pass
    // filter passes.
    Steps(width, 4200, {{7800, 1400}, {4600, 1300}, {7400, 1500}, {5000, 1200}, {7000, 1400}});
    CellRecord& osc = Place(patch, 0, kOscillator, "Pulse C3");
    osc.Params[kOscWaveform] = 3;
    osc.InputLevel[1] = kC3;
    CellRecord& swell = Place(patch, 6, kEnvelopeGenerator, "Swell");
    Steps(swell, 0, {{7600, 1800}, {8400, 3000}, {0, 2000}});
    swell.Params[kEnvLevelUnit] = kSemitonesPosition;
    CellRecord& filter = Place(patch, 1, kLowPassFilter, "Warm");
    filter.InputLevel[5] = Resonance(0.9);
    Dump(patch, 2, "PWMPAD.WAV");
    Connect(patch, 5, 1, 0, 4);  // width envelope -> pulse width
    Connect(patch, 0, 1, 1, 1);  // pulse -> filter
    Connect(patch, 6, 1, 1, 2);  // swell -> cut-off
    Connect(patch, 1, 1, 2, 1);  // filter -> file dump
    return patch;
}

// An envelope that feeds its own sync input restarts itself whenever its output reaches
// exactly 12000: a clock. Each tick restarts a pitch envelope that steps through four notes
// (a quick 1 ms ramp to each note, then a flat step that holds it) and a cut-off envelope that
// plucks each note.
Patch Arpeggio() {
    Patch patch = EmptyPatch();
    CellRecord& clock = Place(patch, 5, kEnvelopeGenerator, "Clock");
    Steps(clock, 0, {{0, 1000}, {12000, 1}});
    CellRecord& notes = Place(patch, 0, kEnvelopeGenerator, "Notes");
    Steps(notes, kA3,
          {{kA3, 249}, {kC4, 1}, {kC4, 249}, {kE4, 1}, {kE4, 249}, {kA4, 1}, {kA4, 249}, {kA4, 1}});
    notes.Params[kEnvLevelUnit] = kSemitonesPosition;
    CellRecord& pluck = Place(patch, 6, kEnvelopeGenerator, "Pluck");
    Steps(pluck, 9800,
          {{kA2, 240},
           {9800, 10},
           {kA2, 240},
           {9800, 10},
           {kA2, 240},
           {9800, 10},
           {kA2, 240},
           {9800, 10}});
    pluck.Params[kEnvLevelUnit] = kSemitonesPosition;
    CellRecord& osc = Place(patch, 1, kOscillator, "Saw");
    osc.InputLevel[1] = 0;  // the notes envelope gives the whole pitch
    CellRecord& filter = Place(patch, 2, kLowPassFilter, "Pluck filter");
    filter.InputLevel[5] = Resonance(0.45);
    Dump(patch, 3, "ARPEGGIO.WAV");
    Connect(patch, 5, 1, 5, 1);  // clock -> its own sync input
    Connect(patch, 5, 1, 0, 1);  // clock -> notes sync
    Connect(patch, 5, 1, 6, 1);  // clock -> pluck sync
    Connect(patch, 0, 1, 1, 1);  // notes -> oscillator frequency
    Connect(patch, 1, 1, 2, 1);  // saw -> filter
    Connect(patch, 6, 1, 2, 2);  // pluck -> cut-off
    Connect(patch, 2, 1, 3, 1);  // filter -> file dump
    return patch;
}

}  // namespace

// A sawtooth at C4 through a gently resonant filter at a fixed cut-off, with nothing that moves:
// the instrument example, whose C notes repeat exactly (the filter's state too) and loop.
Patch SoftSaw() {
    Patch patch = EmptyPatch();
    CellRecord& osc = Place(patch, 0, kOscillator, "Saw C4");
    osc.Params[kOscBipolar] = 1;
    osc.InputLevel[1] = kC4;
    osc.InputUnit[1] = kFastHzPosition;
    CellRecord& filter = Place(patch, 1, kLowPassFilter, "Soft");
    filter.InputLevel[2] = 8400;
    filter.InputLevel[5] = Resonance(0.5);
    Dump(patch, 2, "SOFTSAW.WAV");
    Connect(patch, 0, 1, 1, 1);  // saw -> filter
    Connect(patch, 1, 1, 2, 1);  // filter -> file dump
    return patch;
}

std::vector<ExampleProject> ExampleProjects() {
    return {{"bass-sweep.CVN", BassSweep()},
            {"sync-lead.CVN", SyncLead()},
            {"pwm-pad.CVN", PwmPad()},
            {"arpeggio.CVN", Arpeggio()},
            {"instrument/soft-saw.CVN", SoftSaw()}};
}

}  // namespace corvane::examples
