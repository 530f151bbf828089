 title "First part"
 nop
 nolist
 nop
 list
 nop
 page
 nop
 page 5
 page 19
 db 1
 db 2
 db 3
 db 4
 db 5
 db 6
 db 7
 db 8
 db 9
 db 10
 db 11
 db 12
 db 13
 db 14
 db 15
 db 16
 db 17
 db 18
 db 19
 db 20
 title ""
 page
 nop
