inner macro v1
 db v1
 endm
outer macro a1
 inner a1
 if a1
 exitm
 endif
 db 0
 endm
 outer 1
 outer 0
 db 9
