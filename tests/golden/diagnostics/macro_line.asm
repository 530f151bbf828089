 include "inc.a80"
