<CsoundSynthesizer>
<CsInstruments>
; (a) a 440 Hz sine; ksmps comes from the command line (--ksmps)
sr = 44100
nchnls = 1
0dbfs = 1
instr 1
  asig oscil 0.99, 440
  out asig
endin
</CsInstruments>
<CsScore>
i 1 0 600
</CsScore>
</CsoundSynthesizer>
