// A patch exported as a sampler instrument: the patch rendered exactly at a row of keys, each
// note a WAV file, mapped to the keys around it in an SFZ file and a SoundFont 2 file, with a
// loop wherever the engine's state comes round again within the note.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/model/length.h"
#include "editor/model/patch.h"

namespace corvane {

// The steps between exported keys, in semitones: a major third and a major sixth both divide
// the default range of six octaves evenly.
inline constexpr int kKeySteps[] = {1, 4, 9, 12};
inline constexpr int kDefaultKeyStep = 4;
inline constexpr int kDefaultLowKey = 24;   // C1 (C4 is middle C, 60)
inline constexpr int kDefaultHighKey = 96;  // C7
inline constexpr std::int32_t kDefaultNoteSamples = 2 * kSampleRate;

// A SoundFont loop is at least this long, with this many samples before and after it.
inline constexpr std::int32_t kMinimumLoop = 32;
inline constexpr std::int32_t kLoopMargin = 8;
// Zero samples after each sample in a SoundFont's sample data.
inline constexpr int kSampleGap = 46;

// "semitone", "third", "sixth", "octave"; 0 for any other word.
int KeyStepOfWord(const std::string& word);
std::string KeyStepWord(int step);

// The length of each note: what Generate proposes, else two seconds.
std::int32_t DefaultNoteSamples(const Patch& cells);

// The note files' prefix from the project's path: its name in capitals, anything but letters and
// digits made an underscore ("bass-sweep.CVN" -> "BASS_SWEEP"), "CORVANE" when nothing is left.
std::string InstrumentPrefix(const std::string& projectPath);
// "BASS_048_C3", "BASS_049_Cs3", "BASS_011_Bm1": the key's number and name, '#' as 's' and
// the minus of octave -1 as 'm', so that no sampler trips on them.
std::string NoteStem(const std::string& prefix, int key);

// The keys from low to high at step that the key rule reaches with every following constant
// in range; Skipped the others, each with its reason.
struct KeyPlan {
    std::vector<int> Keys;
    std::vector<std::string> Skipped;
};
KeyPlan PlanKeys(const Patch& cells, int lowKey, int highKey, int step);

struct InstrumentNote {
    int Key = 0;
    int LowKey = 0;  // the keys it is played for
    int HighKey = 0;
    std::string Stem;
    std::vector<std::int16_t> Samples;
    bool Loops = false;
    std::int32_t LoopStart = 0;  // first sample of the loop
    std::int32_t LoopEnd = 0;    // the sample after its last one
    // When the state repeats: from which sample, every how many.
    bool Repeats = false;
    std::int32_t RepeatStart = 0;
    std::int32_t RepeatLength = 0;
};

struct Instrument {
    std::string Prefix;
    std::vector<InstrumentNote> Notes;
};

struct InstrumentRequest {
    Patch Cells;
    std::string Prefix = "CORVANE";
    int LowKey = kDefaultLowKey;
    int HighKey = kDefaultHighKey;
    int Step = kDefaultKeyStep;
    std::int32_t SampleCount = kDefaultNoteSamples;
    int DumpCell = -1;  // the File dump's cell; −1 the first in the engine's order
};

struct InstrumentRender {
    bool Ok = false;
    bool Cancelled = false;
    std::string Problem;
    std::vector<std::string> Skipped;  // keys left out, and why
    Instrument Result;
};

// The File dump cells in the engine's order (column by column).
std::vector<int> FileDumpCells(const Patch& cells);

// Renders every note and finds its loop. progress, when given, is told after each note (done of
// total); cancel (may be nullptr) stops between and within notes.
InstrumentRender RenderInstrument(const InstrumentRequest& request,
                                  const std::atomic<bool>* cancel = nullptr,
                                  const std::function<void(int, int)>& progress = {});

std::vector<unsigned char> WavBytes(const std::vector<std::int16_t>& samples);
std::string SfzText(const Instrument& instrument);
std::vector<unsigned char> SoundFontBytes(const Instrument& instrument);
// One line a note: its file, its keys, and its loop or why it has none.
std::string InstrumentReport(const Instrument& instrument);

enum class InstrumentWrite { Done, Exists, Failed };
// Whether WriteInstrument could write into dir: Exists when it is a folder and replace is not
// set, Failed (and why) when it names no folder or something else; Done otherwise.
InstrumentWrite CheckInstrumentFolder(const std::string& dir, bool replace, std::string* why);
// Writes the notes, PREFIX.sfz and PREFIX.sf2 into folder dir. Everything is written into a
// new folder beside dir first and renamed to dir at the end, so a failure leaves nothing
// behind; a dir that exists is replaced only when replace is set.
InstrumentWrite WriteInstrument(const Instrument& instrument, const std::string& dir, bool replace,
                                std::string* why);

}  // namespace corvane
