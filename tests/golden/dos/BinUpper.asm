; velk-dos knows the file as data.bin: a binary include
 include "DATA.BIN"
