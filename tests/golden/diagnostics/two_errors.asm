 data
 db 1, 2
 code
 db 3, 300
