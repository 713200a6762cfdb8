<CsoundSynthesizer>
<CsInstruments>
; (c) three oscillators (one hard-synced to another, its pulse width swept by the third), three
; envelopes (the third restarted by every cycle of the sawtooth), two resonant low-passes
; feeding each other's cut-off, two 16-bit WAV files; every module's work at audio rate, the
; filters' cut-offs and the envelopes included, as the patch does it
sr = 44100
nchnls = 1
0dbfs = 1
gaFeed1 init 0
gaFeed2 init 0
instr 1
  asaw, async syncphasor 110, a(0)
  asaw = asaw * 2 - 1
  alfo oscil 0.5, 0.3
  apw = 0.5 + 0.4 * alfo
  aph, adummy syncphasor 110.7, async
  apulse limit (aph - apw) * 100000, -1, 1
  apulse = apulse * 0.5
  aenv1 linseg 0, 0.02, 1, 0.2, 0.4, 0.8, 0.4, 599, 0.4
  aenv2 linseg 0.3, 1.5, 0.9, 1.5, 0.2, 597, 0.2
  ; the third envelope (3000 to 0 in 50 ms), restarted by the sawtooth's cycles: a ramp of the
  ; time since its trigger, shaped into its step
  atime3, aunused3 syncphasor 1, async
  aenv3 limit 0.25 - 0.25 * atime3 / 0.05, 0, 0.25
  acf1 limit 200 + 5000 * aenv1 + 500 * gaFeed2, 50, 15000
  acf2 limit 200 + 4000 * aenv2 + 500 * gaFeed1 + 1000 * aenv3, 50, 15000
  afil1 bqrez asaw, acf1, 4
  afil2 bqrez apulse, acf2, 6
  gaFeed1 = afil1
  gaFeed2 = afil2
  out afil1 * 0.3
  fout "dense-2.wav", 14, afil2 * 0.3
endin
</CsInstruments>
<CsScore>
i 1 0 600
</CsScore>
</CsoundSynthesizer>
