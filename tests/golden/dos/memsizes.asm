 memsize 32767
 memsize 65535
 org 0x7fff
 memsize 15
 nop
 memsize 32768
 memsize 65536
 org 0x9000
 nop
