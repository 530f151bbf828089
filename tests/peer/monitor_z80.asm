; A small Z80 machine monitor: restart and interrupt vectors, a console on
; a serial port, hex dump and fill commands, 16-bit arithmetic, a CRC, a
; record kept through ix and iy, and the index-byte registers. Assembled by
; velk -x3 -n, by pasmo and by GNU as (-march=z80+xyhl); the three binaries
; must be identical.

uart_data       equ 0x10
uart_status     equ 0x11
uart_ready      equ 1
ctc_port        equ 0x20
pio_port        equ 0x30
line_size       equ 40
rec_count       equ 0
rec_flags       equ 1
rec_sum         equ 2
rec_next        equ 4
rec_size        equ 6

; restart vectors
reset:
    di
    jp start
    ds 4
rst08:                          ; print the character in a
    jp putc
    ds 5
rst10:                          ; print the text at hl
    jp puts
    ds 5
rst18:                          ; print a as two hex digits
    jp puthex
    ds 29
rst38:                          ; mode 1 interrupt: count the ticks
    push af
    push hl
    ld hl,(ticks)
    inc hl
    ld (ticks),hl
    pop hl
    pop af
    ei
    reti

; ---------------------------------------------------------------------
start:
    ld sp,stack_top
    ld hl,vectors
    ld a,h
    ld i,a
    im 2
    call init_ports
    ld hl,banner
    rst 0x10
    ei

command_loop:
    ld hl,prompt
    rst 0x10
    call getline
    ld hl,line_buf
    call skip_blanks
    or a
    jr z,command_loop
    cp 'D'
    jp z,cmd_dump
    cp 'F'
    jp z,cmd_fill
    cp 'C'
    jr z,cmd_crc
    cp 'M'
    jr z,cmd_mul
    sub 'A'
    jr c,bad_command
    cp 4
    jr nc,bad_command
    call dispatch
    jr command_loop
bad_command:
    ld hl,what
    rst 0x10
    jr command_loop

cmd_crc:
    ld hl,line_buf
    ld bc,line_size
    call crc16
    ld a,h
    rst 0x18
    ld a,l
    rst 0x18
    jp command_loop

cmd_mul:
    ld de,1234
    ld a,56
    call mul16x8
    ld (result),hl
    ld de,10
    call div16x8
    ld (result+2),hl
    jp command_loop

; jump table: a holds the command number 0..3
dispatch:
    ld hl,jump_table
    add a,a
    ld e,a
    ld d,0
    add hl,de
    ld a,(hl)
    inc hl
    ld h,(hl)
    ld l,a
    jp (hl)

; ---------------------------------------------------------------------
; console

init_ports:
    ld a,0x4f                   ; pio: input mode
    out (pio_port+1),a
    ld c,ctc_port
    ld a,0x07
    out (c),a
    ld a,156
    out (c),a
    ld b,3
    ld hl,uart_init
    ld c,uart_status
    otir
    in a,(uart_data)            ; throw away a pending byte
    ret

putc:
    push af
putc_wait:
    in a,(uart_status)
    and uart_ready
    jr z,putc_wait
    pop af
    out (uart_data),a
    ret

puts:
    ld a,(hl)
    or a
    ret z
    rst 0x08
    inc hl
    jr puts

puthex:
    push af
    rrca
    rrca
    rrca
    rrca
    call nibble
    pop af
nibble:
    and 0x0f
    add a,'0'
    cp '9'+1
    jr c,nibble_out
    add a,7
nibble_out:
    rst 0x08
    ret

getc:
    in a,(uart_status)
    bit 1,a
    jr z,getc
    in a,(uart_data)
    ret

getline:
    ld hl,line_buf
    ld b,line_size-1
getline_next:
    call getc
    cp 13
    jr z,getline_done
    cp 8
    jr z,getline_back
    ld (hl),a
    inc hl
    rst 0x08
    djnz getline_next
getline_done:
    ld (hl),0
    ret
getline_back:
    ld a,b
    cp line_size-1
    jr z,getline_next
    dec hl
    inc b
    jr getline_next

skip_blanks:
    ld a,(hl)
    cp ' '
    ret nz
    inc hl
    jr skip_blanks

; ---------------------------------------------------------------------
; commands reached through the jump table

cmd_dump:
    ld hl,0x8000
    ld c,8
dump_row:
    ld a,h
    rst 0x18
    ld a,l
    rst 0x18
    ld b,16
dump_byte:
    ld a,' '
    rst 0x08
    ld a,(hl)
    rst 0x18
    inc hl
    djnz dump_byte
    ld a,13
    rst 0x08
    dec c
    jr nz,dump_row
    jp command_loop

cmd_fill:
    ld hl,0x8000
    ld de,0x8001
    ld bc,0x00ff
    ld (hl),0xe5
    ldir
    ld hl,0x80ff
    ld de,0x81ff
    ld bc,0x0100
    lddr
    ld hl,0x8000
    ld bc,0x0200
    ld a,0xe5
    cpir
    jp po,fill_ok
    ld hl,what
    rst 0x10
fill_ok:
    jp command_loop

cmd_ticks:
    ld hl,(ticks)
    ld a,h
    rst 0x18
    ld a,l
    rst 0x18
    ret

cmd_swap:
    exx
    ex af,af'
    ld hl,scratch
    ld de,scratch+1
    ld bc,4
    ldi
    ldi
    ldd
    cpi
    cpd
    ex af,af'
    exx
    ret

cmd_bcd:
    ld hl,bcd_digits
    ld a,0x59
    rld
    inc hl
    rrd
    ld a,0x19
    add a,0x28
    daa
    ld (hl),a
    cpl
    neg
    scf
    ccf
    ret

cmd_record:
    ld ix,records
    ld iy,records+rec_size
    ld b,3
record_loop:
    ld a,(ix+rec_count)
    add a,(iy+rec_count)
    ld (ix+rec_sum),a
    ld (iy+rec_sum+1),0
    inc (ix+rec_count)
    dec (iy-1)
    set 3,(ix+rec_flags)
    res 0,(iy+rec_flags)
    bit 7,(ix+rec_flags)
    jr nz,record_skip
    rlc (ix+rec_sum)
    rrc (iy+rec_sum)
    rl (ix+rec_next)
    rr (iy+rec_next)
    sla (ix)
    sra (iy+1)
    srl (ix+rec_size-1)
record_skip:
    ld e,(ix+rec_next)
    ld d,(ix+rec_next+1)
    ld (iy+rec_next),e
    ld (iy+rec_next+1),d
    cp (ix-2)
    sbc a,(iy+3)
    adc a,(ix+4)
    and (iy+5)
    xor (ix+6)
    or (iy+7)
    sub (ix+8)
    djnz record_loop
    ld (save_ix),ix
    ld iy,(save_ix)
    ex (sp),ix
    ex (sp),ix
    push iy
    pop ix
    add ix,de
    add iy,sp
    add ix,ix
    inc ix
    dec iy
    ld sp,iy
    ld sp,stack_top
    jp (ix)

; the index-byte registers
cmd_bytes:
    ld ix,0x1234
    ld a,ixh
    ld b,ixl
    ld ixh,b
    ld ixl,0x56
    ld iy,0
    ld iyh,a
    ld iyl,iyh
    add a,ixl
    adc a,iyh
    sub iyl
    sbc a,ixh
    and ixl
    xor iyh
    or iyl
    cp ixh
    inc ixl
    dec iyh
    ld c,iyl
    ld d,ixh
    ld ixl,e
    ret

; ---------------------------------------------------------------------
; arithmetic

; hl = de * a
mul16x8:
    ld hl,0
    ld b,8
mul_loop:
    add hl,hl
    rla
    jr nc,mul_skip
    add hl,de
mul_skip:
    djnz mul_loop
    ret

; hl = hl / e, a = remainder
div16x8:
    xor a
    ld b,16
div_loop:
    add hl,hl
    rla
    jr c,div_sub
    cp e
    jr c,div_next
div_sub:
    sub e
    inc l
div_next:
    djnz div_loop
    ret

; 32-bit add: (ix) += (iy), four bytes
add32:
    ld b,4
    or a
add32_loop:
    ld a,(ix)
    adc a,(iy)
    ld (ix),a
    inc ix
    inc iy
    djnz add32_loop
    ret

; compare hl with de, carry when hl < de
cmp16:
    push hl
    or a
    sbc hl,de
    pop hl
    ret

; CRC-16/CCITT of bc bytes at hl, result in hl
crc16:
    ld de,0xffff
crc_byte:
    ld a,(hl)
    xor d
    ld d,a
    push bc
    ld b,8
crc_bit:
    sla e
    rl d
    jr nc,crc_noxor
    ld a,d
    xor 0x10
    ld d,a
    ld a,e
    xor 0x21
    ld e,a
crc_noxor:
    djnz crc_bit
    pop bc
    inc hl
    dec bc
    ld a,b
    or c
    jr nz,crc_byte
    ex de,hl
    ret

; 16-bit helpers with the ED page loads and adc/sbc
wide:
    ld bc,(result)
    ld de,(result+2)
    ld sp,(stack_save)
    ld (stack_save),sp
    ld (result),de
    ld (result+2),bc
    ld hl,(result)
    ld (result),hl
    adc hl,bc
    sbc hl,de
    adc hl,hl
    sbc hl,sp
    add hl,sp
    inc sp
    dec sp
    ld sp,hl
    ret nc
    ret pe
    ret m
    call po,cmp16
    call p,cmp16
    call pe,cmp16
    jp nc,wide
    jp p,wide
    ret

; block input and output
block_io:
    ld hl,scratch
    ld c,uart_data
    ld b,4
    ini
    inir
    ind
    indr
    outi
    otir
    outd
    otdr
    in b,(c)
    in e,(c)
    out (c),h
    out (c),l
    halt
    nop
    ret

; ---------------------------------------------------------------------
; data

jump_table:
    dw cmd_ticks, cmd_swap, cmd_bcd, cmd_record
    dw cmd_bytes, wide, block_io, add32

uart_init:
    db 0x18, 0x04, 0x44

banner:
    db "VELK monitor", 13, 10, 0
prompt:
    db "> ", 0
what:
    db "?", 13, 10, 0

ticks:
    dw 0
result:
    dw 0, 0
stack_save:
    dw 0
save_ix:
    dw 0
bcd_digits:
    db 0x12, 0x34
scratch:
    db 1, 2, 3, 4, 5, 6, 7, 8
records:
    db 1, 0, 0, 0, 0, 0
    db 2, 0, 0, 0, 0, 0
    db 3, 0, 0, 0, 0, 0
line_buf:
    ds line_size
    ds 32
stack_top:
vectors:
    dw rst38, rst38, cmd_ticks, start
