 jp (1234)
 org (100)
 add a,(5)
 db 'a' 5
 tstio (5)
 nop
