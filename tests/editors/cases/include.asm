; An error inside an included file whose path has a blank in it; the
; symbol it names is reported at the include line of this file.
        nop
        include "sub dir/part.a80"
        nop
