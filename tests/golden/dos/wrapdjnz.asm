 org 0xfff0
back nop
 org 0
 djnz back
 jr back
 jp back
