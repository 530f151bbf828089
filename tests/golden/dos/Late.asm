; a memory size set after the code it excludes: pass 2 reports it
        org 0x2000
        nop
        memsize 12
