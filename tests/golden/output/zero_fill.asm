value equ 5
