// The single-cycle waveform tables the oscillator reads: sawtooth, sine and triangle back to back.
#pragma once

#include "signal_level.h"

namespace corvane {

inline constexpr int WaveTableLength = 5394;
inline constexpr int WaveTableCount = 3;

// Entries w × WaveTableLength … w × WaveTableLength + 5393 hold waveform code w (0, 1 or 2).
extern SignalLevel WaveTable[WaveTableCount * WaveTableLength];

// An oscillator's main output at each entry of waveform w's table, as the bytes a File dump
// writes for it: WaveSampleBytes[w][bipolar][entry], over two cycles (the second entry
// WaveTableLength + e is entry e again). A steady oscillator that only a File dump reads goes
// from its phase to its samples with one look-up instead of two.
extern SampleBytes WaveSampleBytes[WaveTableCount][2][2 * WaveTableLength];

// Fills WaveTable and WaveSampleBytes, each part once in a process whichever thread calls
// first; tests may call it freely.
void BuildWaveTables();
// The same, but WaveSampleBytes for one waveform code only (none for the pulse): what a run
// needs for an oscillator of that waveform.
void BuildWaveTablesFor(int waveform);

}  // namespace corvane
