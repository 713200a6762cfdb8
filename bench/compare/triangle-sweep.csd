<CsoundSynthesizer>
<CsInstruments>
; (h) a 110 Hz sawtooth through a resonant low-pass whose cut-off a slow triangle sweeps without
; pause through the whole range, bottom to top in ten seconds and back in ten, the triangle and
; the cut-off worked out every sample
sr = 44100
nchnls = 1
0dbfs = 1
instr 1
  asaw phasor 110
  asaw = asaw * 2 - 1
  aph phasor 0.05
  atri = 1 - abs(1 - 2 * aph)
  afil bqrez asaw, cpsoct(3 + 10 * atri), 2.4
  out afil * 0.3
endin
</CsInstruments>
<CsScore>
i 1 0 600
</CsScore>
</CsoundSynthesizer>
