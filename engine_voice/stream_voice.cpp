// The key rule turned into the stream's keyed levels, and a voice slot on its own stream.
#include "stream_voice.h"

#include <algorithm>

#include "editor/model/description_writer.h"

namespace corvane {

std::optional<StreamPatch> MakeStreamPatch(const Patch& cells, std::string& why) {
    Patch numbered = cells;
    // Only named in the description: a stream writes no file.
    const Description description = BuildDescription(numbered, 44100, "/");
    if (description.Refused()) {
        why = RefusalText(description);
        return std::nullopt;
    }
    StreamPatch patch;
    patch.Description = DescriptionText(description);
    patch.Options.referenceKey = ReferenceKey(cells);
    const KeyRule rule = KeyRuleOf(cells);
    for (int k = 0; k < kCellCount; ++k) {
        if (numbered[k].TypeCode == kFileDump) ++patch.DumpCount;
        // The rule numbers inputs from 1, the engine from 0.
        if (rule[k].Moves())
            patch.Options.keyed.push_back(
                {numbered[k].DescriptionIndex, rule[k].Input - 1, kLevelsPerKey});
    }
    for (int key = kLowestKey; key <= kHighestKey; ++key)
        patch.Playable[key] = TransposePatch(cells, key).Ok();
    return patch;
}

bool StreamVoice::Prepare(const StreamPatch& patch, std::string& why) {
    sounding_ = false;
    playable_ = {};
    if (!stream_.Prepare(patch.Description, patch.Options)) {
        why = stream_.Error();
        return false;
    }
    playable_ = patch.Playable;
    return true;
}

void StreamVoice::Restart(int key) {
    sounding_ = stream_.Ready() && IsKey(key) && playable_[key];
    if (sounding_) stream_.Reset(key);
}

void StreamVoice::Render(int dump, std::int16_t* out, int count) {
    if (!sounding_ || dump < 0 || dump >= stream_.DumpCount()) {
        std::fill(out, out + count, std::int16_t{0});
        return;
    }
    dumps_.fill(nullptr);
    dumps_[dump] = out;
    stream_.Render(count, dumps_.data());
}

}  // namespace corvane
