pp equ qq
qq equ 5
 db pp
