<CsoundSynthesizer>
<CsInstruments>
; (b) a 110 Hz sawtooth through a resonant low-pass whose cut-off an envelope sweeps
sr = 44100
nchnls = 1
0dbfs = 1
instr 1
  asaw phasor 110
  asaw = asaw * 2 - 1
  kcf linseg 300, 0.25, 7000, 0.6, 3500, 1.8, 900, 597.35, 900
  afil bqrez asaw, kcf, 4
  out afil * 0.3
endin
</CsInstruments>
<CsScore>
i 1 0 600
</CsScore>
</CsoundSynthesizer>
