 db 'a'+1, 'ab', 'a', 1
 tstio 5
 tstio (5)+1
 tstio (c),5
