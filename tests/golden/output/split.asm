; a run of used bytes from 0x101e to 0x1041 is cut at the 32-byte boundaries
 org 0x101e
 db 3, 10, 17, 24, 31, 38, 45, 52, 59, 66, 73, 80
 db 87, 94, 101, 108, 115, 122, 129, 136, 143, 150, 157, 164
 db 171, 178, 185, 192, 199, 206, 213, 220, 227, 234, 241, 248
 org 0x2000
 db 0xaa
 end 0x1020
