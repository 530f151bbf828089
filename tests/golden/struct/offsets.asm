 struct hdr, 2
 db kind
 ds buf, 10
 label tail

; members are names for offsets
 dd crc
 align 4
 ds 3
 end struct
 struct point
 dw x
 dw y
 end struct
 struct rec, 'A' + 1
 db r1
 ds r2, 2*3
 align
 end struct
 db kind, buf, tail, crc, hdr, x, y, point
 db r1, r2, rec
