 if 0
 if 1
 db 1
 else
 db 2
 endif
 db 3
 else
 db 4
 if 0
 else
 db 5
 endif
 endif
 if 1
 if 0
 if 1
 endif
 if 1
 db 6
 else
 db 7
 endif
 endif
 db 8
 endif
 if 1
 if 1
 if 1
 if 1
 if 1
 if 1
 if 1
 if 1
 if 0
 if 1
 if 1
 endif
 endif
 else
 db 9
 endif
 endif
 endif
 endif
 endif
 endif
 endif
 endif
 endif
mac macro
 if 0
 db 10
 endm
 mac
 db 11
