<CsoundSynthesizer>
<CsInstruments>
; (c) three oscillators (one hard-synced to another, its pulse width swept by the third), three
; envelopes, two resonant low-passes feeding each other's cut-off, two 16-bit WAV files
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
  kenv1 linseg 0, 0.02, 1, 0.2, 0.4, 0.8, 0.4, 599, 0.4
  kenv2 linseg 0.3, 1.5, 0.9, 1.5, 0.2, 597, 0.2
  kenv3 linseg 0.25, 0.05, 0, 600, 0
  kfb1 downsamp gaFeed2
  kfb2 downsamp gaFeed1
  kcf1 limit 200 + 5000 * kenv1 + 500 * kfb1, 50, 15000
  kcf2 limit 200 + 4000 * kenv2 + 500 * kfb2 + 1000 * kenv3, 50, 15000
  afil1 bqrez asaw, kcf1, 4
  afil2 bqrez apulse, kcf2, 6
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
