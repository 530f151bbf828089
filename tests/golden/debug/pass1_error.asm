 nop
 jp nowhere
