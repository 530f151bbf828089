 if later
 dw never
 endif
later equ 1
