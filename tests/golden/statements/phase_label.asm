 if later
 nop
 endif
here nop
later equ 1
 dw here
