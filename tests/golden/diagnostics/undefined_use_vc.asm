; a name first used in an include is reported there by the one-line forms
start:	jp early
	include "undefined_use.z80"
	jp missing
	jp start
