 include "self.a80"
 db 1
