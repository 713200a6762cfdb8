<CsoundSynthesizer>
<CsInstruments>
; (g) a 110 Hz sawtooth through eight resonant low-passes in series, each with its set cut-off
; (levels 9000 down to 6200, as cpsoct(3 + level / 1200)) and resonance (a level r as
; 6000 / (12000 − r), the inverse of the engine's damping)
sr = 44100
nchnls = 1
0dbfs = 1
instr 1
  asaw phasor 110
  asaw = asaw * 2 - 1
  af1 bqrez asaw, cpsoct(3 + 9000 / 1200), 2
  af2 bqrez af1, cpsoct(3 + 8600 / 1200), 2.22
  af3 bqrez af2, cpsoct(3 + 8200 / 1200), 2.5
  af4 bqrez af3, cpsoct(3 + 7800 / 1200), 2.86
  af5 bqrez af4, cpsoct(3 + 7400 / 1200), 3.33
  af6 bqrez af5, cpsoct(3 + 7000 / 1200), 4
  af7 bqrez af6, cpsoct(3 + 6600 / 1200), 5
  af8 bqrez af7, cpsoct(3 + 6200 / 1200), 6.67
  out af8 * 0.3
endin
</CsInstruments>
<CsScore>
i 1 0 600
</CsScore>
</CsoundSynthesizer>
