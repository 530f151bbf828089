 else
 endif
 if 0
 endif
 endif
 else
 db 1
