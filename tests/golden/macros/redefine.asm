mac macro
 db 1
 endm
 mac
mac macro
 db 2
 endm
 mac
