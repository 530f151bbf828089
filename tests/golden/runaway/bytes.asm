fill macro
 nop 30000
 endm
 fill
 fill
 fill
