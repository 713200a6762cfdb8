// Standard MIDI files: the notes of a performance with the sample each one falls on.
#include "editor/model/midi_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace corvane {
namespace {

// Turns the bytes of a standard MIDI file into one time-ordered list of channel messages with
// sample positions, and writes such a list back as a file. Parsing runs in two passes: ReadTrack
// first collects each track's events with their tick counts, then ParseMidiFile sorts the merged
// list and walks it once, turning ticks into samples while it follows the tempo. The walk depends
// on the sort, because a tempo applies to the events of all tracks after it. Reading stops at the
// first error, which names the track and byte where there is one.
constexpr std::uint32_t kDefaultTempo = 500000;  // microseconds a quarter note: 120 a minute

// An event between the two passes, placed in ticks because its sample is unknown until the tempos
// of all tracks are merged. With IsTempo and IsEnd both false it carries a channel message in
// Message.
struct RawEvent {
    std::uint64_t Tick = 0;
    int Track = 0;
    int Order = 0;  // position in its track, so that equal ticks keep the file's order
    bool IsTempo = false;
    std::uint32_t Tempo = 0;
    bool IsEnd = false;
    TimedMidi Message;
};

// A cursor over the bytes whose reads return false instead of running past the end. The start must
// not lie beyond the end, since Skip subtracts the position from the size. A failed multi-byte
// read may already have moved the cursor, so callers give up rather than retry.
class Reader {
  public:
    Reader(std::string_view bytes, std::size_t start) : bytes_(bytes), at_(start) {}
    bool More() const { return at_ < bytes_.size(); }
    std::size_t At() const { return at_; }
    bool Byte(std::uint8_t& value) {
        if (at_ >= bytes_.size()) return false;
        value = std::uint8_t(bytes_[at_++]);
        return true;
    }
    bool Peek(std::uint8_t& value) const {
        if (at_ >= bytes_.size()) return false;
        value = std::uint8_t(bytes_[at_]);
        return true;
    }
    bool Skip(std::uint64_t count) {
        // Compared with what is left, not by adding to the position, so a huge count cannot wrap
        // round and pass.
        if (count > bytes_.size() - at_) return false;
        at_ += std::size_t(count);
        return true;
    }
    bool Big(int size, std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < size; ++i) {
            std::uint8_t b;
            if (!Byte(b)) return false;
            // Most significant byte first: 01 E0 gives 1 x 256 + 224 = 480. More than four bytes
            // would push the first ones out of the 32-bit value.
            value = value << 8 | b;
        }
        return true;
    }
    // A variable-length quantity: at most four bytes of seven bits.
    bool Variable(std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b;
            if (!Byte(b)) return false;
            // The high bit says another byte follows: 81 48 gives 1 x 128 + 72 = 200. A fourth
            // byte that still has it set is refused.
            value = value << 7 | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    }

  private:
    std::string_view bytes_;
    std::size_t at_;
};

MidiFileResult Failure(std::string why) {
    MidiFileResult result;
    result.Error = std::move(why);
    return result;
}

std::string TrackError(int track, std::size_t at, const std::string& what) {
    return "track " + std::to_string(track + 1) + " at byte " + std::to_string(at) + ": " + what;
}

// Reads one track's events into events; an error message, or empty.
std::string ReadTrack(std::string_view bytes, std::size_t start, std::size_t end, int track,
                      std::vector<RawEvent>& events) {
    // The view is cut at the track's end but still begins at the file's start, so reads stay
    // inside the chunk while At() gives file positions for the messages.
    Reader in(bytes.substr(0, end), start);
    std::uint64_t tick = 0;
    std::uint8_t running = 0;
    int order = 0;
    while (in.More()) {
        const std::size_t eventAt = in.At();
        std::uint32_t delta;
        if (!in.Variable(delta)) return TrackError(track, eventAt, "bad or cut-off delta time");
        tick += delta;
        std::uint8_t status;
        // Only peeked at, because under running status this byte is already the first data byte:
        // after 90 3C 40, the bytes 00 3E 40 are a delta of 0 and a second note-on.
        if (!in.Peek(status)) return TrackError(track, eventAt, "event cut off");
        if (status & 0x80) {
            in.Byte(status);
        } else if (running) {
            status = running;  // running status: the data byte starts the event
        } else {
            return TrackError(track, in.At(), "data byte without a status");
        }
        RawEvent event;
        event.Tick = tick;
        event.Track = track;
        event.Order = order++;
        if (status == 0xFF) {
            std::uint8_t type;
            std::uint32_t length;
            if (!in.Byte(type) || !in.Variable(length))
                return TrackError(track, eventAt, "meta event cut off");
            const std::size_t dataAt = in.At();
            if (type == 0x51) {
                std::uint32_t tempo;
                if (length != 3 || !in.Big(3, tempo) || tempo == 0)
                    return TrackError(track, dataAt, "bad tempo");
                event.IsTempo = true;
                event.Tempo = tempo;
                events.push_back(event);
            } else if (!in.Skip(length)) {
                return TrackError(track, dataAt, "meta event longer than its track");
            }
            if (type == 0x2F) {
                // The end is kept as an event so that silence after the last note counts towards
                // EndSample. Bytes left in the chunk after it are ignored.
                event.IsEnd = true;
                events.push_back(event);
                return {};
            }
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            std::uint32_t length;
            if (!in.Variable(length) || !in.Skip(length))
                return TrackError(track, eventAt, "system exclusive message cut off");
            running = 0;
            continue;
        }
        if (status >= 0xF0) return TrackError(track, eventAt, "unexpected system message");
        running = status;
        const int kind = status & 0xF0;
        // Program change and channel pressure carry one data byte, the other channel messages two.
        const int dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        TimedMidi& message = event.Message;
        message.Bytes[0] = status;
        message.Size = 1 + dataBytes;
        for (int i = 1; i <= dataBytes; ++i) {
            if (!in.Byte(message.Bytes[i]))
                return TrackError(track, eventAt, "channel message cut off");
            if (message.Bytes[i] & 0x80)
                return TrackError(track, in.At() - 1, "data byte out of range");
        }
        // Note-off, note-on and control change are kept. The rest are checked and dropped, but
        // their deltas have already been added to tick, so later events keep their place.
        if (kind == 0x80 || kind == 0x90 || kind == 0xB0) events.push_back(event);
    }
    return {};  // a track without its end-of-track event is taken as ending here
}

}  // namespace

MidiFileResult ParseMidiFile(std::string_view bytes) {
    Reader header(bytes, 0);
    std::uint32_t magic, length, format, trackCount, division;
    if (!header.Big(4, magic) || magic != 0x4D546864)  // "MThd"
        return Failure("not a standard MIDI file (no MThd header at byte 0)");
    if (!header.Big(4, length) || length < 6 || !header.Big(2, format) ||
        !header.Big(2, trackCount) || !header.Big(2, division))
        return Failure("the MThd header is cut off");
    if (format > 2) return Failure("unknown MIDI file format " + std::to_string(format));
    if (format == 2)
        return Failure("MIDI file format 2 holds independent sequences, not one performance");
    if (division == 0) return Failure("the MThd header gives 0 ticks a quarter note");
    // The header may be longer than the six bytes read here; its stated length decides where the
    // first chunk starts.
    std::size_t at = 8 + std::size_t(length);
    if (at > bytes.size()) return Failure("the MThd header is cut off");

    std::vector<RawEvent> events;
    for (int track = 0; track < int(trackCount); ++track) {
        Reader chunk(bytes, at);
        std::uint32_t type, size;
        if (!chunk.Big(4, type) || !chunk.Big(4, size))
            return Failure(TrackError(
                track, at, "missing (the header names " + std::to_string(trackCount) + " tracks)"));
        const std::size_t start = chunk.At();
        if (size > bytes.size() - start)
            return Failure(TrackError(track, at, "chunk longer than the file"));
        if (type == 0x4D54726B) {  // "MTrk"; chunks of other types are skipped
            std::string why = ReadTrack(bytes, start, start + size, track, events);
            if (!why.empty()) return Failure(why);
        } else {
            // A foreign chunk does not count as one of the header's tracks. The loop still ends,
            // as each pass moves on by at least the eight bytes of a chunk head.
            --track;
        }
        at = start + size;
    }
    // At equal ticks the lower track goes first, and the stable sort keeps the order within a
    // track, so a note-off written before a note-on stays before it.
    std::stable_sort(events.begin(), events.end(), [](const RawEvent& a, const RawEvent& b) {
        return a.Tick != b.Tick ? a.Tick < b.Tick : a.Track < b.Track;
    });

    // Time so far in microseconds x ticks a quarter (PPQ), or in SMPTE ticks; exact in integers.
    MidiFileResult result;
    result.Ok = true;
    const bool smpte = division & 0x8000;
    // The units of time in one second. In SMPTE division the high byte is a negative frame rate:
    // E7 28 gives (256 - 231) x 40 = 1000 ticks a second.
    const unsigned __int128 perSecond =
        smpte ? (unsigned __int128)(256 - (division >> 8)) * (division & 0xFF)
              : (unsigned __int128)division * 1000000;
    std::uint32_t tempo = kDefaultTempo;
    std::uint64_t lastTick = 0;
    unsigned __int128 time = 0;
    auto sampleAt = [&](std::uint64_t tick) {
        unsigned __int128 t = time + (unsigned __int128)(tick - lastTick) * (smpte ? 1 : tempo);
        // Rounds to the nearest sample, halves up. At 480 ticks a quarter and the default tempo,
        // tick 480 gives 240000000 / 480000000, half a second. Rounding from the exact total each
        // time keeps errors from adding up.
        return std::int64_t((t * kMidiSampleRate * 2 + perSecond) / (perSecond * 2));
    };
    for (const RawEvent& event : events) {
        const std::int64_t sample = sampleAt(event.Tick);
        // The span up to this event is added under the old tempo, so this must come before tempo
        // and lastTick change.
        time += (unsigned __int128)(event.Tick - lastTick) * (smpte ? 1 : tempo);
        lastTick = event.Tick;
        result.Performance.EndSample = std::max(result.Performance.EndSample, sample);
        if (event.IsTempo) {
            tempo = event.Tempo;
        } else if (!event.IsEnd) {
            TimedMidi message = event.Message;
            message.Sample = sample;
            result.Performance.Events.push_back(message);
        }
    }
    return result;
}

// Reads the whole file before parsing and puts the path in front of a parse error, which by itself
// knows only tracks and bytes.
MidiFileResult ReadMidiFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Failure("cannot open " + path + ": " + std::strerror(errno));
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return Failure("cannot read " + path);
    MidiFileResult result = ParseMidiFile(bytes.str());
    if (!result.Ok) result.Error = path + ": " + result.Error;
    return result;
}

// Writes a format 0 file with one track, a full status byte for each message. Events should be in
// sample order: one earlier than its predecessor gets a delta of 0 and so moves to the
// predecessor's time.
std::string MidiFileBytes(const MidiPerformance& performance) {
    auto big = [](std::string& out, std::uint32_t value, int size) {
        for (int i = size - 1; i >= 0; --i) out += char((value >> (8 * i)) & 0xFF);
    };
    auto variable = [](std::string& out, std::uint64_t value) {
        char groups[10];
        int n = 0;
        do {
            // Groups come out lowest first and are written in reverse, with the high bit on all
            // but the last: 200 becomes 81 48.
            groups[n++] = char(value & 0x7F);
            value >>= 7;
        } while (value);
        while (n > 1) out += char(groups[--n] | 0x80);
        out += groups[0];
    };
    std::string track;
    // 441 ticks a quarter at 10000 microseconds a quarter: a tick is a sample at 44100 Hz.
    track += std::string("\x00\xFF\x51\x03", 4);
    big(track, 10000, 3);
    std::int64_t last = 0;
    for (const TimedMidi& event : performance.Events) {
        variable(track, std::uint64_t(std::max<std::int64_t>(event.Sample - last, 0)));
        last = std::max(last, event.Sample);
        track.append(reinterpret_cast<const char*>(event.Bytes.data()), std::size_t(event.Size));
    }
    variable(track, std::uint64_t(std::max<std::int64_t>(performance.EndSample - last, 0)));
    // The explicit length keeps the closing zero byte, which a plain C string would lose.
    track += std::string("\xFF\x2F\x00", 3);
    std::string out = "MThd";
    big(out, 6, 4);
    big(out, 0, 2);
    big(out, 1, 2);
    big(out, 441, 2);
    out += "MTrk";
    // The size field stands before the data, so the track is built completely first.
    big(out, std::uint32_t(track.size()), 4);
    return out + track;
}

}  // namespace corvane
