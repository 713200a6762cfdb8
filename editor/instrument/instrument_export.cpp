// A patch exported as a sampler instrument: the notes rendered by the engine into memory, their
// loops found in the engine's state, and the three kinds of file written.
#include "editor/instrument/instrument_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "editor/model/catalogue.h"
#include "editor/model/description_writer.h"
#include "editor/model/key_rule.h"
#include "editor/model/length.h"
#include "engine/file_dump.h"
#include "engine/memory_render.h"
#include "engine/state_loop.h"

namespace corvane {

namespace fs = std::filesystem;

// Turns a patch into a playable instrument in two stages. RenderInstrument plans the keys,
// transposes the patch to each one, renders it in memory, looks for a loop and shares the keyboard
// out among the notes. WriteInstrument then makes the WAV, SFZ and SoundFont contents from that
// one Instrument and puts them in place as a whole folder. Loop ends are kept as the sample after
// the loop, and each format converts from that. Note stems tie the SFZ regions to the WAV files,
// so both must use the same ones.
int KeyStepOfWord(const std::string& word) {
    if (word == "semitone") return 1;
    if (word == "third") return 4;
    if (word == "sixth") return 9;
    if (word == "octave") return 12;
    // Zero stands for an unknown word; PlanKeys answers a step below 1 with an empty plan.
    return 0;
}

std::string KeyStepWord(int step) {
    switch (step) {
        case 1:
            return "semitone";
        case 4:
            return "third";
        case 9:
            return "sixth";
        case 12:
            return "octave";
        default:
            // A step without a word is still readable, 7 giving "7 semitones", but KeyStepOfWord
            // does not read that form back.
            return std::to_string(step) + " semitones";
    }
}

std::int32_t DefaultNoteSamples(const Patch& cells) {
    const std::string proposed = DefaultSampleLengthText(cells);
    const std::optional<std::int32_t> count =
        proposed.empty() ? std::nullopt : ParseSampleLength(proposed, LengthUnit::Seconds);
    // An absent, unreadable or non-positive proposal falls back to the constant, so the result can
    // serve as a sample count.
    return count && *count > 0 ? *count : kDefaultNoteSamples;
}

// Keeps ASCII letters and digits, in upper case, and turns each run of other bytes into one
// underscore, with none at either end. "my bass (2)" becomes MY_BASS_2. The cut to ten can expose
// an underscore again, hence the second trim: SOFT_BASS_PAD is cut to SOFT_BASS_ and ends as
// SOFT_BASS.
std::string InstrumentPrefix(const std::string& projectPath) {
    const std::string name = fs::path(projectPath).stem().string();
    std::string prefix;
    for (unsigned char c : name) {
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (plain)
            prefix += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        else if (!prefix.empty() && prefix.back() != '_')
            prefix += '_';
    }
    while (!prefix.empty() && prefix.back() == '_') prefix.pop_back();
    // Short enough that a note's whole name fits a SoundFont's sample name.
    if (prefix.size() > 10) prefix.resize(10);
    while (!prefix.empty() && prefix.back() == '_') prefix.pop_back();
    return prefix.empty() ? "CORVANE" : prefix;
}

// The three-digit number makes the files sort by key. A ten-character prefix, two underscores, the
// number and a four-character name such as Csm1 (from C#-1) add up to 19, the most a 20-byte
// SoundFont name holds before its zero.
std::string NoteStem(const std::string& prefix, int key) {
    char number[8];
    std::snprintf(number, sizeof number, "%03d", key);
    std::string name;
    for (char c : KeyName(key)) name += c == '#' ? 's' : c == '-' ? 'm' : c;
    return prefix + "_" + number + "_" + name;
}

KeyPlan PlanKeys(const Patch& cells, int lowKey, int highKey, int step) {
    KeyPlan plan;
    // A step of zero or less would keep the loop below from ending.
    if (step < 1) return plan;
    for (int key = lowKey; key <= highKey; key += step) {
        // Numbers that are no keys are passed over silently; only keys the patch cannot be
        // transposed to are listed in Skipped, each with its first problem.
        if (!IsKey(key)) continue;
        const TransposedPatch played = TransposePatch(cells, key);
        if (played.Ok())
            plan.Keys.push_back(key);
        else
            plan.Skipped.push_back(KeyProblemText(cells, played.OutOfRange.front(), key));
    }
    return plan;
}

std::vector<int> FileDumpCells(const Patch& cells) {
    // The engine numbers modules column by column, the top cell first (kCellCount / 2 rows).
    std::vector<int> dumps;
    // BuildDescription numbers the cells it is given, so it gets a copy. Only the numbering is
    // wanted here, not the description.
    Patch numbered = cells;
    BuildDescription(numbered, 1, "");
    std::vector<std::pair<int, int>> order;
    for (int k = 0; k < kCellCount; ++k)
        if (numbered[k].IsOccupied() && numbered[k].TypeCode == kFileDump)
            order.emplace_back(numbered[k].DescriptionIndex, k);
    // Pairs sort by module number first, so the cells come out in the engine's order, not in the
    // order of the grid array.
    std::sort(order.begin(), order.end());
    for (const auto& entry : order) dumps.push_back(entry.second);
    return dumps;
}

namespace {

// A loop the SoundFont rules allow, made from the state's repeat: the sound is periodic from the
// repeat's start on, so any stretch of whole periods from there is a seamless loop. It starts
// kLoopMargin samples in at the earliest, is at least kMinimumLoop long, and ends kLoopMargin
// samples before the note does.
void PlaceLoop(InstrumentNote& note) {
    if (!note.Repeats || note.RepeatLength <= 0) return;
    const std::int64_t period = note.RepeatLength;
    // Starting later than the repeat does is harmless, as the sound is periodic from there on.
    const std::int64_t start = std::max<std::int64_t>(note.RepeatStart, kLoopMargin);
    // Rounds the minimum up to whole periods. Were the minimum 100 and the period 30, 129 / 30
    // gives 4 periods, so 120 samples; a period longer than the minimum is used once.
    const std::int64_t length = (kMinimumLoop + period - 1) / period * period;
    const std::int64_t end = start + length;
    // A loop that would end too near the note's end is given up, not shortened. Repeats stays set,
    // which lets InstrumentReport tell this case from a sound that does not repeat.
    if (end + kLoopMargin > std::int64_t(note.Samples.size())) return;
    note.Loops = true;
    note.LoopStart = static_cast<std::int32_t>(start);
    note.LoopEnd = static_cast<std::int32_t>(end);
}

}  // namespace

// Checks the request first, then handles one key at a time. Ok is set only after the last note, so
// a return before that may leave finished notes in Result that do not make a whole instrument. A
// cancelled run sets Cancelled and leaves Problem empty.
InstrumentRender RenderInstrument(const InstrumentRequest& request, const std::atomic<bool>* cancel,
                                  const std::function<void(int, int)>& progress) {
    InstrumentRender render;
    render.Result.Prefix = request.Prefix;
    const std::vector<int> dumps = FileDumpCells(request.Cells);
    if (dumps.empty()) {
        render.Problem = "the patch has no File dump to record the notes";
        return render;
    }
    // A negative DumpCell picks the first File dump in the engine's order; any other value must be
    // the cell of one.
    int dumpCell = request.DumpCell < 0 ? dumps.front() : request.DumpCell;
    if (std::find(dumps.begin(), dumps.end(), dumpCell) == dumps.end()) {
        render.Problem = "cell " + std::to_string(dumpCell) + " holds no File dump";
        return render;
    }
    if (request.SampleCount < 1) {
        render.Problem = "the notes must be at least one sample long";
        return render;
    }
    const KeyPlan plan = PlanKeys(request.Cells, request.LowKey, request.HighKey, request.Step);
    render.Skipped = plan.Skipped;
    if (plan.Keys.empty()) {
        render.Problem = "the key rule reaches none of the keys asked for";
        if (!plan.Skipped.empty()) render.Problem += ": " + plan.Skipped.front();
        return render;
    }

    const int total = int(plan.Keys.size());
    for (int n = 0; n < total; ++n) {
        const int key = plan.Keys[n];
        // PlanKeys has already found this key's transposition to be in range, so Ok is not asked
        // again.
        Patch cells = TransposePatch(request.Cells, key).Cells;
        const Description description = BuildDescription(cells, request.SampleCount, "");
        if (description.Refused()) {
            render.Problem = RefusalText(description);
            return render;
        }
        const std::string text = DescriptionText(description);
        // The engine's results carry module numbers, not cell positions. The number is read from
        // the transposed cells after BuildDescription has set it there.
        const int module = cells[dumpCell].DescriptionIndex;
        MemoryRenderOptions options;
        options.cancel = cancel;
        MemoryRender samples = RenderToMemory(text, options);
        // The flag is tested too, so a cancel that comes as the render ends does not start the
        // loop search.
        if (samples.cancelled || (cancel && cancel->load())) {
            render.Cancelled = true;
            return render;
        }
        if (!samples.ok) {
            render.Problem = "Invalid description: " + samples.error;
            return render;
        }
        // The search gets the same text and length as the render, so the positions it finds apply
        // to the rendered samples.
        const StateLoop loop = FindStateLoop(text, request.SampleCount, module, cancel);
        if (loop.cancelled) {
            render.Cancelled = true;
            return render;
        }
        if (!loop.ok) {
            render.Problem = "Invalid description: " + loop.error;
            return render;
        }
        // The note is added only once both engine passes have succeeded, so Notes holds no
        // half-made entry when an earlier step returns.
        InstrumentNote& note = render.Result.Notes.emplace_back();
        note.Key = key;
        note.Stem = NoteStem(request.Prefix, key);
        // A patch may have several File dumps; only the chosen one's samples are moved into the
        // note.
        for (MemoryRender::Dump& dump : samples.dumps)
            if (dump.module == module) note.Samples = std::move(dump.samples);
        note.Repeats = loop.found;
        note.RepeatStart = loop.start;
        note.RepeatLength = loop.length;
        PlaceLoop(note);
        // Each note plays the keys nearer to it than to its neighbours (a tie goes to the
        // lower note); the outer ones reach the ends of the keyboard.
        note.LowKey = n == 0 ? kLowestKey : render.Result.Notes[n - 1].HighKey + 1;
        // For keys 36, 40 and 45, the first note reaches up to 36 + 4 / 2 = 38, the second plays
        // 39 to 40 + 5 / 2 = 42, and the third starts at 43. Taking each low key from the previous
        // high key leaves no gap or overlap.
        note.HighKey = n + 1 == total ? kHighestKey : key + (plan.Keys[n + 1] - key) / 2;
        if (progress) progress(n + 1, total);
    }
    render.Ok = true;
    return render;
}

// Writes the low byte first whatever the machine's own order. The cast to unsigned keeps the shift
// free of sign bits: -2 is 0xFFFE and is stored as FE FF.
std::vector<unsigned char> WavBytes(const std::vector<std::int16_t>& samples) {
    unsigned char header[WavHeaderSize];
    MakeWavHeader(static_cast<std::int32_t>(samples.size()), header);
    std::vector<unsigned char> bytes(header, header + WavHeaderSize);
    bytes.reserve(WavHeaderSize + 2 * samples.size());
    for (std::int16_t s : samples) {
        bytes.push_back(static_cast<unsigned char>(static_cast<std::uint16_t>(s) & 0xFF));
        bytes.push_back(static_cast<unsigned char>(static_cast<std::uint16_t>(s) >> 8));
    }
    return bytes;
}

// Regions name their samples by stem alone, so the text works only beside the WAV files in the
// same folder. A loop from 100 to 300 is written as loop_start=100 loop_end=299, because SFZ
// counts the end sample in.
std::string SfzText(const Instrument& instrument) {
    std::string text = "// " + instrument.Prefix + ": " + std::to_string(instrument.Notes.size()) +
                       " notes rendered by Corvane, 16-bit mono at 44100 Hz\n";
    for (const InstrumentNote& note : instrument.Notes)
        text += "// " + note.Stem + ".wav " + (note.Loops ? "loops" : "does not loop (one-shot)") +
                "\n";
    text += "\n<group>\n";
    for (const InstrumentNote& note : instrument.Notes) {
        text += "<region> sample=" + note.Stem + ".wav lokey=" + std::to_string(note.LowKey) +
                " hikey=" + std::to_string(note.HighKey) +
                " pitch_keycenter=" + std::to_string(note.Key);
        if (note.Loops)
            // The last sample of the loop, not the one after it.
            text += " loop_mode=loop_continuous loop_start=" + std::to_string(note.LoopStart) +
                    " loop_end=" + std::to_string(note.LoopEnd - 1);
        else
            text += " loop_mode=one_shot";
        text += "\n";
    }
    return text;
}

namespace {

// Collects a RIFF file in memory, low byte first. Begin leaves room for a size and returns where
// the body starts; End takes that position and measures up to the current end of bytes. Chunks
// must therefore be ended innermost first, and each one begun must be ended.
class Riff {
  public:
    std::vector<unsigned char> bytes;

    void U8(unsigned v) { bytes.push_back(static_cast<unsigned char>(v)); }
    void U16(unsigned v) {
        U8(v & 0xFF);
        U8((v >> 8) & 0xFF);
    }
    void U32(std::uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    // Copies exactly four characters, so the id must have at least that many.
    void Id(const char* id) { bytes.insert(bytes.end(), id, id + 4); }
    // A fixed-length name, zero-padded: the SoundFont's 20-byte names end in a zero.
    void Name(const std::string& name, std::size_t length) {
        // The last byte is zero even for a name that is too long: with length 20, at most 19
        // characters are kept.
        for (std::size_t k = 0; k < length; ++k)
            U8(k + 1 < length && k < name.size() ? name[k] : 0);
    }
    // Starts a chunk; End fills in its size and pads it to an even length.
    std::size_t Begin(const char* id) {
        Id(id);
        U32(0);
        return bytes.size();
    }
    std::size_t BeginList(const char* id, const char* type) {
        const std::size_t at = Begin(id);
        Id(type);
        return at;
    }
    void End(std::size_t at) {
        // The size is taken before padding. A body of 5 bytes records 5 and gets one zero after
        // it, while the enclosing list, measured later, counts all 6.
        const std::uint32_t size = static_cast<std::uint32_t>(bytes.size() - at);
        for (int k = 0; k < 4; ++k) bytes[at - 4 + k] = static_cast<unsigned char>(size >> (8 * k));
        if (size % 2) U8(0);
    }
    void Text(const char* id, const std::string& text) {
        const std::size_t at = Begin(id);
        bytes.insert(bytes.end(), text.begin(), text.end());
        U8(0);
        // This padding is part of the string, so the recorded size includes it: "BASS" with its
        // zero is 5 bytes and is stored as 6. Chunks start at even offsets, so the parity of the
        // whole buffer is that of the string.
        if (bytes.size() % 2) U8(0);  // the strings of INFO are of even length
        End(at);
    }
};

// Generator numbers laid down by the SoundFont format; players read them from the file.
constexpr unsigned kGenInstrument = 41;
constexpr unsigned kGenKeyRange = 43;
constexpr unsigned kGenSampleId = 53;
constexpr unsigned kGenSampleModes = 54;
constexpr unsigned kGenRootKey = 58;

}  // namespace

// Builds one preset that points to one instrument, which has a zone for each note, which points to
// that note's sample header. The lists and the tables inside pdta must stay in this order. Each
// table closes with a terminal record, and records find their share of the next table by index: it
// runs from their own index to that of the following record.
std::vector<unsigned char> SoundFontBytes(const Instrument& instrument) {
    Riff r;
    const std::size_t riff = r.BeginList("RIFF", "sfbk");

    const std::size_t info = r.BeginList("LIST", "INFO");
    std::size_t at = r.Begin("ifil");
    // Major version 2, then minor version 1.
    r.U16(2);
    r.U16(1);
    r.End(at);
    r.Text("isng", "EMU8000");
    r.Text("INAM", instrument.Prefix);
    r.Text("ISFT", "Corvane");
    r.End(info);

    const std::size_t sdta = r.BeginList("LIST", "sdta");
    at = r.Begin("smpl");
    // Where each note begins in the common sample pool, counted in samples and not bytes; the
    // sample headers below are built from these.
    std::vector<std::uint32_t> starts;
    std::uint32_t position = 0;
    for (const InstrumentNote& note : instrument.Notes) {
        starts.push_back(position);
        for (std::int16_t s : note.Samples) r.U16(static_cast<std::uint16_t>(s));
        // Silence after each note keeps a player that interpolates past the end from reaching into
        // the next one. The position must count it too, or later notes would start too early.
        for (int k = 0; k < kSampleGap; ++k) r.U16(0);
        position += static_cast<std::uint32_t>(note.Samples.size() + kSampleGap);
    }
    r.End(at);
    r.End(sdta);

    const auto zones = static_cast<unsigned>(instrument.Notes.size());
    const std::size_t pdta = r.BeginList("LIST", "pdta");
    at = r.Begin("phdr");
    for (int p = 0; p < 2; ++p) {
        // The second pass writes the terminal record, whose first zone of 1 gives the real preset
        // exactly zone 0.
        r.Name(p == 0 ? instrument.Prefix : "EOP", 20);
        r.U16(0);  // preset 0
        r.U16(0);  // bank 0
        r.U16(p);  // its first zone
        r.U32(0);  // library, genre, morphology: unused
        r.U32(0);
        r.U32(0);
    }
    r.End(at);
    at = r.Begin("pbag");
    // Each record holds a first generator and a first modulator. The terminal record points to
    // generator 1, so the preset's zone owns just the one that names the instrument.
    r.U16(0), r.U16(0);
    r.U16(1), r.U16(0);
    r.End(at);
    at = r.Begin("pmod");
    // Ten zero bytes are one terminal modulator record; no modulators are used.
    for (int k = 0; k < 10; ++k) r.U8(0);
    r.End(at);
    at = r.Begin("pgen");
    r.U16(kGenInstrument), r.U16(0);
    r.U16(0), r.U16(0);
    r.End(at);
    at = r.Begin("inst");
    r.Name(instrument.Prefix, 20);
    r.U16(0);
    r.Name("EOI", 20);
    // The terminal record's index is the number of zones, which gives the instrument all of them.
    r.U16(zones);
    r.End(at);
    at = r.Begin("ibag");
    // Each zone owns four generators, the number written per note into igen below; change both
    // together. Three notes give 0, 4, 8 and, for the terminal record, 12.
    for (unsigned z = 0; z <= zones; ++z) r.U16(4 * z), r.U16(0);
    r.End(at);
    at = r.Begin("imod");
    for (int k = 0; k < 10; ++k) r.U8(0);
    r.End(at);
    at = r.Begin("igen");
    for (unsigned z = 0; z < zones; ++z) {
        const InstrumentNote& note = instrument.Notes[z];
        // The key range comes first and the sample last, as players expect.
        r.U16(kGenKeyRange), r.U8(note.LowKey), r.U8(note.HighKey);
        r.U16(kGenRootKey), r.U16(note.Key);
        // Mode 1 loops for as long as the note sounds, mode 0 plays without a loop.
        r.U16(kGenSampleModes), r.U16(note.Loops ? 1 : 0);
        r.U16(kGenSampleId), r.U16(z);
    }
    r.U16(0), r.U16(0);
    r.End(at);
    at = r.Begin("shdr");
    for (unsigned z = 0; z < zones; ++z) {
        const InstrumentNote& note = instrument.Notes[z];
        const std::uint32_t start = starts[z];
        const auto end = start + static_cast<std::uint32_t>(note.Samples.size());
        // Positions here refer to the common pool, so the note's own are shifted by its start:
        // with a start of 1000, a loop from 100 to 300 becomes 1100 to 1300. The loop end is the
        // sample after the loop, unlike in the SFZ text.
        r.Name(note.Stem, 20);
        r.U32(start);
        r.U32(end);
        // A note that does not loop gets its whole length, which no player loops over.
        r.U32(note.Loops ? start + note.LoopStart : start);
        r.U32(note.Loops ? start + note.LoopEnd : end);
        r.U32(kSampleRate);
        r.U8(note.Key);
        r.U8(0);   // pitch correction
        r.U16(0);  // no linked sample
        r.U16(1);  // mono
    }
    r.Name("EOS", 20);
    // A sample header is 46 bytes long, so 26 zeros follow the 20-byte name.
    for (int k = 0; k < 26; ++k) r.U8(0);
    r.End(at);
    r.End(pdta);
    r.End(riff);
    return r.bytes;
}

// Tells three outcomes apart: a loop was placed, a repeat was found but PlaceLoop had no room for
// it, or no repeat was found. The loop end shown is the sample after the loop, one more than in
// the SFZ text.
std::string InstrumentReport(const Instrument& instrument) {
    std::string text;
    for (const InstrumentNote& note : instrument.Notes) {
        text += note.Stem + ".wav: keys " + std::to_string(note.LowKey) + " ... " +
                std::to_string(note.HighKey) + ", ";
        if (note.Loops)
            text += "loops from sample " + std::to_string(note.LoopStart) + " to " +
                    std::to_string(note.LoopEnd) + " (repeats every " +
                    std::to_string(note.RepeatLength) + " samples from sample " +
                    std::to_string(note.RepeatStart) + ")";
        else if (note.Repeats)
            text += "one-shot: it repeats every " + std::to_string(note.RepeatLength) +
                    " samples from sample " + std::to_string(note.RepeatStart) +
                    ", too late for a loop with its margins";
        else
            text += "one-shot: its sound does not repeat within " +
                    std::to_string(note.Samples.size()) + " samples";
        text += "\n";
    }
    return text;
}

namespace {

bool WriteBytes(const fs::path& path, const void* data, std::size_t size, std::string* why) {
    // The x makes fopen fail on an existing file, so two notes with the same stem end in an error
    // instead of one replacing the other.
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (file == nullptr) {
        *why = "cannot write " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    // Kept because fclose may change errno. The close is checked as well, since buffered bytes may
    // reach the disk only then.
    const int error = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        *why = "cannot write " + path.string() + ": " + std::strerror(written ? errno : error);
        return false;
    }
    return true;
}

// A new folder beside target, named after it, made with the usual permissions.
fs::path MakeFolderBeside(const fs::path& target, const char* what, std::string* why) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%06x", random() & 0xFFFFFF);
        // Sharing the target's parent lets the later rename stay within one file system. For a
        // target out/Bass and "part", the name has the form out/.Bass.part-0a1b2c.
        fs::path folder =
            target.parent_path() / ("." + target.filename().string() + "." + what + "-" + suffix);
        if (mkdir(folder.c_str(), 0777) == 0) return folder;
        // Only a name already taken is worth another try; other errors would come back with a new
        // suffix.
        if (errno != EEXIST) {
            *why = "cannot make a folder beside " + target.string() + ": " + std::strerror(errno);
            return {};
        }
    }
    *why = "cannot make a folder beside " + target.string() + ": every name tried is taken";
    return {};
}

}  // namespace

namespace {

// The folder dir names, made whole ("out/" is "out", "name" is "./name").
fs::path TargetFolder(const std::string& dir) {
    fs::path target = fs::path(dir);
    // "out/" names out; "/" has no parent but itself.
    while (!target.has_filename() && target.has_parent_path() && target.parent_path() != target)
        target = target.parent_path();
    if (!target.filename().empty() && target.parent_path().empty()) target = fs::path(".") / target;
    return target;
}

}  // namespace

// Done means only that the export may go ahead; nothing is created here. WriteInstrument runs the
// same check again itself, and Exists lets a caller ask before it passes replace.
InstrumentWrite CheckInstrumentFolder(const std::string& dir, bool replace, std::string* why) {
    std::string ignored;
    if (why == nullptr) why = &ignored;
    const fs::path target = TargetFolder(dir);
    // The export takes its place by rename, which needs a name within a parent folder; "/", "."
    // and ".." offer none.
    if (target.filename().empty() || target.filename() == "." || target.filename() == "..") {
        *why = "cannot export into \"" + dir + "\": name a folder to make";
        return InstrumentWrite::Failed;
    }
    std::error_code error;
    // Links are not followed, so a link counts as something other than a folder, even when it
    // leads to one.
    const fs::file_status status = fs::symlink_status(target, error);
    if (fs::exists(status) && !fs::is_directory(status)) {
        *why = target.string() + " exists and is not a folder";
        return InstrumentWrite::Failed;
    }
    if (fs::exists(status) && !replace) {
        *why = target.string() + " exists";
        return InstrumentWrite::Exists;
    }
    return InstrumentWrite::Done;
}

// Writes all files into a hidden folder beside the target and swaps it in by rename at the end. A
// failure while writing removes that folder and leaves an existing target as it was.
InstrumentWrite WriteInstrument(const Instrument& instrument, const std::string& dir, bool replace,
                                std::string* why) {
    std::string ignored;
    if (why == nullptr) why = &ignored;
    const InstrumentWrite check = CheckInstrumentFolder(dir, replace, why);
    if (check != InstrumentWrite::Done) return check;
    const fs::path target = TargetFolder(dir);
    std::error_code error;
    const bool exists = fs::exists(fs::symlink_status(target, error));

    const fs::path folder = MakeFolderBeside(target, "part", why);
    if (folder.empty()) return InstrumentWrite::Failed;
    bool ok = true;
    for (const InstrumentNote& note : instrument.Notes) {
        const std::vector<unsigned char> bytes = WavBytes(note.Samples);
        // After the first failure ok stops further writes, so why keeps the first cause.
        ok = ok && WriteBytes(folder / (note.Stem + ".wav"), bytes.data(), bytes.size(), why);
    }
    const std::string sfz = SfzText(instrument);
    ok = ok && WriteBytes(folder / (instrument.Prefix + ".sfz"), sfz.data(), sfz.size(), why);
    const std::vector<unsigned char> sf2 = SoundFontBytes(instrument);
    ok = ok && WriteBytes(folder / (instrument.Prefix + ".sf2"), sf2.data(), sf2.size(), why);
    if (!ok) {
        fs::remove_all(folder, error);
        return InstrumentWrite::Failed;
    }
    // The old folder steps aside into an empty one of its own (a rename may replace an empty
    // folder), the new one takes its name, and only then is the old one removed.
    fs::path old;
    if (exists) {
        old = MakeFolderBeside(target, "old", why);
        if (old.empty() || std::rename(target.c_str(), old.c_str()) != 0) {
            if (!old.empty()) {
                *why = "cannot move " + target.string() + " aside: " + std::strerror(errno);
                // Removes only the empty folder made for the move; the target itself has not
                // moved.
                fs::remove(old, error);
            }
            fs::remove_all(folder, error);
            return InstrumentWrite::Failed;
        }
    }
    if (std::rename(folder.c_str(), target.c_str()) != 0) {
        *why = "cannot rename " + folder.string() + " to " + target.string() + ": " +
               std::strerror(errno);
        // Gives the old folder its name back, as the new one could not take it.
        if (!old.empty()) std::rename(old.c_str(), target.c_str());
        fs::remove_all(folder, error);
        return InstrumentWrite::Failed;
    }
    // The new folder is in place by now, so the outcome of this removal does not change the
    // result.
    if (!old.empty()) fs::remove_all(old, error);
    return InstrumentWrite::Done;
}

}  // namespace corvane
