<CsoundSynthesizer>
<CsInstruments>
; (d) a 110 Hz sawtooth through a resonant low-pass whose cut-off a ramp sweeps without pause,
; restarting every ten seconds, the cut-off worked out from the ramp's level at control rate
sr = 44100
nchnls = 1
0dbfs = 1
instr 1
  asaw phasor 110
  asaw = asaw * 2 - 1
  kramp phasor 0.1
  klevel limit 2000 + 12000 * kramp, 0, 12000
  kcf = 440 * 2 ^ ((klevel / 100 - 69) / 12)
  afil bqrez asaw, kcf, 4
  out afil * 0.3
endin
</CsInstruments>
<CsScore>
i 1 0 600
</CsScore>
</CsoundSynthesizer>
