// A voice source whose samples say which key it plays and how far it has come.
#pragma once

#include <cstdint>

#include "voice_source.h"

namespace corvane::voices {

// Sample i after a restart at key k is k * 100 + i % 50 (plus 5000 for dump 1), so a mixed
// sample can be taken apart again; past Length samples it is silent.
inline std::int16_t FakeSample(int key, int dump, int i) {
    return std::int16_t(key * 100 + i % 50 + dump * 5000);
}

class FakeSource : public VoiceSource {
  public:
    int Length = 1 << 30;
    int Key = -1;
    int Position = 0;
    int Restarts = 0;
    void Restart(int key) override {
        Key = key;
        Position = 0;
        ++Restarts;
    }
    void Render(int dump, std::int16_t* out, int count) override {
        for (int i = 0; i < count; ++i, ++Position)
            out[i] = Position < Length ? FakeSample(Key, dump, Position) : 0;
    }
};

}  // namespace corvane::voices
