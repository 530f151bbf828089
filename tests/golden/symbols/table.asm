; symbol table rows
start: nop
count equ 4660
minus equ -1
long equ 74565
low equ -32769
var set 3
var set 7
a_very_long_label_name_here: nop
Abc: nop
abc: nop
