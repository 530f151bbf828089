Mc macro P1
 LOCAL Lx
Lx: DB p1
 DW Lx
 ENDM
 Mc 7
 Mc 8
