<CsoundSynthesizer>
<CsInstruments>
; (b) a 110 Hz sawtooth through a resonant low-pass whose cut-off an envelope sweeps, the
; envelope and the cut-off at audio rate
sr = 44100
nchnls = 1
0dbfs = 1
instr 1
  asaw phasor 110
  asaw = asaw * 2 - 1
  acf linseg 300, 0.25, 7000, 0.6, 3500, 1.8, 900, 597.35, 900
  afil bqrez asaw, acf, 4
  out afil * 0.3
endin
</CsInstruments>
<CsScore>
i 1 0 600
</CsScore>
</CsoundSynthesizer>
