 if 0
 db 1
 else
 db 2
 endif
 if 1
 db 3
 else
 db 4
 else
 db 5
 endif
 if 0
 if 1
 db 6
 endif
 db 7
 endif
 if later
 db 8
 else
 db 9
 endif
 if never
 db 10
 endif
later equ 1
