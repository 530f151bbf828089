 org 0xfffe
 db 1,2,3
here nop
 dw here, $
