 include "lines.a80"
