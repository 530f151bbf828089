; expansion lines carry the mark
pair macro first, second
 db first
 ld a,second
val equ second
 endm
 pair 1, 2
 title "Title of seventy-five characters, so one dash follows it and none leads it."
 page
 nop
 title "A title longer than the width allows for dashes: no dash on either side of it!"
 page 99
 nop
