ping macro
 pong
 pong
 pong
 endm
pong macro
 ping
 endm
 ping
 ping
