<CsoundSynthesizer>
<CsInstruments>
; (f) nine resonant low-passes in a ring, each feeding the next, with nothing coming in
sr = 44100
nchnls = 1
0dbfs = 1
gaLast init 0
instr 1
  a1 bqrez gaLast, 300, 2
  a2 bqrez a1, 450, 2
  a3 bqrez a2, 680, 3
  a4 bqrez a3, 1000, 3
  a5 bqrez a4, 1500, 4
  a6 bqrez a5, 2300, 4
  a7 bqrez a6, 3400, 5
  a8 bqrez a7, 5100, 6
  a9 bqrez a8, 7700, 8
  gaLast = a9
  out a9
endin
</CsInstruments>
<CsScore>
i 1 0 600
</CsScore>
</CsoundSynthesizer>
