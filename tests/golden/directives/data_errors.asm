 db 256
 db -129
 defb "AB"
 dw 65536
 dw -32769
 ds 0
 ds 65536
 align 1
 align 65536
 cmap 256
 cmap 250, "ABCDEFGH"
 cmap -1, 1
 cmap 0, 300
 ds fwd
 align fwd
 cmap fwd
 cmap 0, fwd
fwd equ 2
