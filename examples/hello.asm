; hello.asm - prints a greeting under CP/M and returns to the system.
; 8080 code: it runs on any CP/M machine.

bdos    equ     0x0005          ; BDOS entry point
print   equ     9               ; BDOS function 9: print a "$"-terminated string

        org     0x100           ; CP/M programs start at 0100h
start:  ld      c,print
        ld      de,message
        call    bdos
        ret                     ; back to the CCP

message:
        db      "Hello, world!",13,10,"$"

        end     start
