; the source text is cut so that a listed line keeps within the width
 db 1 ; xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
 db 2 ; 12345678901234567890123456
 db 3 ; 1234567890123456789012345678
