p equ q
q equ 5
 db p
