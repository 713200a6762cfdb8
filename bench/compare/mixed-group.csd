<CsoundSynthesizer>
<CsInstruments>
; (e) seven modules in one feedback loop: a sawtooth whose pitch the second filter moves, a
; pulse hard-synced to it whose pitch an envelope and whose width the first filter move, two
; envelopes restarted by oscillators' cycles, a sine whose pitch the first envelope sets, and
; two resonant low-passes feeding each other's cut-off
sr = 44100
nchnls = 1
0dbfs = 1
gaFilter1 init 0
gaFilter2 init 0
instr 1
  kfb1 downsamp gaFilter1
  kfb2 downsamp gaFilter2
  asaw, async syncphasor 110 * 2 ^ (kfb2 * 10), a(0)
  asaw = asaw * 2 - 1
  kenv1 init 0
  kenv2 init 1
  kpw limit 0.5 + 0.5 * kfb1, 0, 1
  aph, async2 syncphasor 150 * 2 ^ (kenv2 * 4), async
  apulse limit (aph - kpw) * 100000, -1, 1
  ksync2 max_k async2, 1, 1
  ktrig1 trigger ksync2, 0.5, 0
  kenv1 = ktrig1 == 1 ? 0 : min(kenv1 + 1 / (0.3 * kr), 1)
  asine, async3 syncphasor 8 * 2 ^ (kenv1 * 10), a(0)
  ksync3 max_k async3, 1, 1
  ktrig2 trigger ksync3, 0.5, 0
  kenv2 = ktrig2 == 1 ? 1 : max(kenv2 - 1 / (0.15 * kr), 0)
  kcf1 limit 440 * 2 ^ ((kenv1 * 12000 + kfb2 * 12000) / 1200 - 69 / 12), 10, 8800
  kcf2 limit 440 * 2 ^ ((kenv2 * 12000 + kfb1 * 12000) / 1200 - 69 / 12), 10, 8800
  afil1 bqrez asaw, kcf1, 3
  afil2 bqrez apulse, kcf2, 8
  gaFilter1 = afil1
  gaFilter2 = afil2
  out afil1 * 0.1
endin
</CsInstruments>
<CsScore>
i 1 0 600
</CsScore>
</CsoundSynthesizer>
