; Intel hex with -z: records split at 32-byte boundaries, the bss segment
; emits nothing, start address 0 for want of an end address
        org 0x0ffe
        db 1,2,3,4
        bss
        ds 8
        data
        org 0x2000
        dw 0xbeef
