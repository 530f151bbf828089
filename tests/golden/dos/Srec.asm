; S-records; -i lets upper-case words through, -D defines VER, -n keeps the
; near jp long
        ORG 0x100
start:  LD A,VER
        JP start
        IF VER = 2
        DB "v2"
        ENDIF
        ORG 0x11e
        DW 0x1234, 0x5678
        END start
