 db X, Y, DEBUG, W, R
 dw V
Z equ 7
 db Z
