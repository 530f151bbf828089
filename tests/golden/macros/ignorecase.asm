M macro P1
 LOCAL Lx
Lx: DB p1
 DW Lx
 ENDM
 M 7
 M 8
