foo	equ	1
baz0	equ	4
bar	equ	foo+(1)
baz	equ	foo*bar+baz0/(foo)
	dw	bar,baz
