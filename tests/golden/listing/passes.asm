 jp later
 nop
later: ret
