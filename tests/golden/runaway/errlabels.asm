 dw one
 dw two
 dw three
 dw four
