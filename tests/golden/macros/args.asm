show macro p1, p2
 db "\0:\1|\2"
 endm
sq macro p1
 db 'p1', "p1", p1
 endm
 show x, (y,z)
 show "1,2"
 show '1,2', 3
 show
 sq 65
