 end -32768
 end 65535
 memsize 8
 end 256
 end -1
 end 255
