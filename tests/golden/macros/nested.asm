inner macro v1
 db v1
 endm
outer macro a1, a2
 inner a1+a2
 inner \0
 endm
 outer 1, 2
