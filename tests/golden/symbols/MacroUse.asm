; a name used only inside macro expansions is reported once, with the main file line of the first call
jump macro
 jp nowhere
 endm
 nop
 jump
 jump
