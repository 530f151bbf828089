show macro p1, p2
 db "\0:\1|\2"
 endm
sq macro p1
 db 'p1', "p1", p1
 endm
qt macro p1
 db \0, \1
 endm
 show x, (y,z)
 qt "1,2"
 qt '1,2', 3
 show
 sq 65
