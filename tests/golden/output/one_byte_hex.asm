 db 0
