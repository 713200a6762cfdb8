<CsoundSynthesizer>
<CsInstruments>
; (d) a 110 Hz sawtooth through a resonant low-pass whose cut-off a ramp sweeps without pause,
; restarting every ten seconds, the cut-off worked out from the ramp's level every sample
sr = 44100
nchnls = 1
0dbfs = 1
instr 1
  asaw phasor 110
  asaw = asaw * 2 - 1
  aramp phasor 0.1
  alevel limit 2000 + 12000 * aramp, 0, 12000
  acf = cpsoct(3 + alevel / 1200)
  afil bqrez asaw, acf, 4
  out afil * 0.3
endin
</CsInstruments>
<CsScore>
i 1 0 600
</CsScore>
</CsoundSynthesizer>
