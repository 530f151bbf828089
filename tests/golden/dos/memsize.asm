 memsize 32768
 nop
