; The Z180 instruction forms, assembled by velk -x4 -n and by GNU as for the
; z80 (-march=z180); the two binaries must be identical.

; port input and output on page 0
    in0 b,(16)
    in0 c,(17)
    in0 d,(18)
    in0 e,(19)
    in0 h,(20)
    in0 l,(21)
    in0 a,(255)
    out0 (16),b
    out0 (17),c
    out0 (18),d
    out0 (19),e
    out0 (20),h
    out0 (21),l
    out0 (0),a

; multiply
    mlt bc
    mlt de
    mlt hl
    mlt sp

; test
    tst b
    tst c
    tst d
    tst e
    tst h
    tst l
    tst a
    tst (hl)
    tst 128
    tst -1
    tstio 64

; block output and sleep
    otim
    otimr
    otdm
    otdmr
    slp
