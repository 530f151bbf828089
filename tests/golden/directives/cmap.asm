 cmap 0x41, "abc"
 db "BAD", "A"
 db 65
 cmap 0
 db "Az", 66
 cmap
 db "A"
 cmap 0x30, 1, 2, "x"
 db "0123"
 db '0'+0
 cmap 255, "Q"
 defm "\xff"
