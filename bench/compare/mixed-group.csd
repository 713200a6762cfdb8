<CsoundSynthesizer>
<CsInstruments>
; (e) seven modules in one feedback loop, every module's work at audio rate, the filters'
; cut-offs included: a sawtooth whose pitch the second filter
; moves, a pulse hard-synced to it whose pitch the second envelope and whose width the first
; filter move, two envelopes restarted by oscillators' cycles (each a ramp of the time since its
; trigger, shaped into its steps), a sine whose pitch the first envelope sets, and two resonant
; low-passes feeding each other's cut-off. Levels are in units of full scale (12000); a pitch
; level p is the frequency cpsoct(3 + 12000 p / 1200), as in the engine (level 0 is MIDI note 0).
sr = 44100
nchnls = 1
0dbfs = 1
giSine ftgen 0, 0, 8192, 10, 1
gaFilter1 init 0
gaFilter2 init 0
gaSync6 init 0
instr 1
  ; the second envelope (12000 to 0 in 150 ms), restarted by the sine's cycles
  atime2, aunused2 syncphasor 0.5, gaSync6
  aenv2 limit 1 - 2 * atime2 / 0.15, 0, 1
  ; the sawtooth, its pitch 4500 plus the second filter
  apitch0 limit 0.375 + gaFilter2, 0, 1
  asaw, async0 syncphasor cpsoct(3 + 10 * apitch0), a(0)
  asaw = asaw * 2 - 1
  ; the pulse, its pitch 5200 plus the second envelope, its width the first filter, synced
  apitch1 limit 0.4333 + aenv2, 0, 1
  awidth limit gaFilter1, 0, 1
  aph, async1 syncphasor cpsoct(3 + 10 * apitch1), async0
  apulse limit (awidth - aph) * 100000, -1, 1
  ; the first envelope (0 to 12000 in 300 ms, then to 3000 in 700 ms), restarted by the pulse
  atime1, aunused1 syncphasor 1, async1
  arise = atime1 / 0.3
  afall limit 1 - (atime1 - 0.3) * 0.75 / 0.7, 0.25, 1
  aenv1 min arise, afall
  ; the sine, its pitch the first envelope
  apitch6 limit aenv1, 0, 1
  aph6, async6 syncphasor cpsoct(3 + 10 * apitch6), a(0)
  asine table aph6, giSine, 1, 0, 1
  ; the two low-passes, each cut-off an envelope and the other filter's output
  acut1 limit aenv1 + gaFilter2, 0, 1
  acut2 limit aenv2 + gaFilter1, 0, 1
  acf1 limit cpsoct(3 + 10 * acut1), 10, 8800
  acf2 limit cpsoct(3 + 10 * acut2), 10, 8800
  afil1 bqrez asaw, acf1, 3
  afil2 bqrez apulse, acf2, 8
  ; each filter's output limited to the signal range, as the engine's levels are
  alevel1 limit afil1, -1, 1
  alevel2 limit afil2, -1, 1
  gaFilter1 = alevel1
  gaFilter2 = alevel2
  gaSync6 = async6
  ; the File dump records the first filter (the sine's output, which nothing reads, is looked up
  ; above all the same, as the engine does)
  out alevel1
endin
</CsInstruments>
<CsScore>
i 1 0 600
</CsScore>
</CsoundSynthesizer>
