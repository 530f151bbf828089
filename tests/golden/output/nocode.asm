value equ 1
 bss
 ds 10
