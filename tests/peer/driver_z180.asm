; A Z180 board start-up and driver set: the internal I/O page through
; in0/out0, the serial channel, the timer, a DMA block copy, multiplication
; with mlt, polling with tst and tstio, block output with otim/otdm, and
; sleep. Assembled by velk -x4 -n and by GNU as (-march=z180); the two
; binaries must be identical.

io_base         equ 0x00
cntla0          equ io_base+0x00
cntlb0          equ io_base+0x02
stat0           equ io_base+0x04
tdr0            equ io_base+0x06
rdr0            equ io_base+0x08
tmdr0l          equ io_base+0x0c
rldr0l          equ io_base+0x0e
rldr0h          equ io_base+0x0f
tcr             equ io_base+0x10
sar0l           equ io_base+0x20
dstat           equ io_base+0x30
dmode           equ io_base+0x31
dcntl           equ io_base+0x32
il              equ io_base+0x33
itc             equ io_base+0x34
rcr             equ io_base+0x36
cbr             equ io_base+0x38
bbr             equ io_base+0x39
cbar            equ io_base+0x3a
omcr            equ io_base+0x3e
icr             equ io_base+0x3f
rdrf            equ 0x80
tdre            equ 0x02
ram_start       equ 0x8000

reset:
    di
    jp boot
    ds 4
rst08:
    jp tx_char
    ds 5
rst10:
    jp tx_text
    ds 37
int_timer:                      ; timer 0 through the vector table
    push af
    in0 a,(tcr)
    in0 a,(tmdr0l)
    push hl
    ld hl,(uptime)
    inc hl
    ld (uptime),hl
    pop hl
    pop af
    ei
    reti

boot:
    xor a
    out0 (icr),a                ; I/O page at 0
    out0 (rcr),a                ; no refresh
    ld a,0x80
    out0 (omcr),a
    ld a,0xf0
    out0 (cbar),a
    ld a,0x08
    out0 (cbr),a
    out0 (bbr),a
    ld sp,stack_top
    ld hl,vectors
    ld a,h
    ld i,a
    ld a,l
    and 0xe0
    out0 (il),a
    im 2
    call init_serial
    call init_timer
    ld hl,hello
    rst 0x10
    call dma_copy
    call mul_table
    ei

main_loop:
    call rx_char
    cp 'q'
    jr z,shutdown
    cp 'm'
    jr nz,echo
    call mul_demo
    jr main_loop
echo:
    rst 0x08
    jr main_loop

shutdown:
    ld hl,bye
    rst 0x10
    di
    slp
    jr shutdown

; ---------------------------------------------------------------------
; serial channel 0

init_serial:
    ld a,0x64
    out0 (cntla0),a
    ld a,0x20
    out0 (cntlb0),a
    in0 b,(stat0)
    in0 c,(rdr0)
    in0 d,(cntla0)
    in0 e,(cntlb0)
    in0 h,(stat0)
    in0 l,(stat0)
    res 3,d
    out0 (cntla0),d
    ret

tx_char:
    push bc
    ld b,a
tx_wait:
    tstio tdre
    jr z,tx_wait
    out0 (tdr0),b
    pop bc
    ret

tx_text:
    ld a,(hl)
    or a
    ret z
    rst 0x08
    inc hl
    jr tx_text

rx_char:
    in0 a,(stat0)
    tst rdrf
    jr z,rx_char
    in0 a,(rdr0)
    ret

; ---------------------------------------------------------------------
; timer 0: reload value from the table, interrupt enabled

init_timer:
    ld hl,timer_reload
    ld c,rldr0l
    ld b,2
    otim
    ld hl,timer_reload+1
    ld c,rldr0h
    ld b,2
    otdm
    ld a,0x11
    out0 (tcr),a
    ld hl,port_init
    ld c,sar0l
    ld b,4
    otimr
    ld hl,port_init+3
    ld c,sar0l+3
    ld b,4
    otdmr
    ret

; ---------------------------------------------------------------------
; DMA channel 0: memory to memory, burst mode

dma_copy:
    ld hl,dma_setup
    ld bc,0x0820
dma_load:
    ld a,(hl)
    out (c),a
    inc hl
    inc c
    djnz dma_load
    ld a,0x02
    out0 (dmode),a
    ld a,0x60
    out0 (dstat),a
dma_wait:
    in0 a,(dstat)
    bit 6,a
    jr nz,dma_wait
    ret

; ---------------------------------------------------------------------
; multiplication with mlt

; hl = h * l
mul8:
    mlt hl
    ret

; de:hl = bc * de, 16 x 16 bits from four 8 x 8 products
mul16:
    ld h,c
    ld l,e
    mlt hl                      ; c * e
    push hl
    ld h,b
    ld l,e
    mlt hl                      ; b * e
    push hl
    ld h,c
    ld l,d
    mlt hl                      ; c * d
    ld e,b
    mlt de                      ; b * d
    pop bc
    add hl,bc                   ; the middle sum
    jr nc,mul16_middle
    inc d
mul16_middle:
    pop bc
    ld a,b
    add a,l
    ld b,a
    ld a,e
    adc a,h
    ld e,a
    jr nc,mul16_done
    inc d
mul16_done:
    ld h,b
    ld l,c
    ret

mul_table:
    ld ix,products
    ld b,10
    ld c,1
mul_row:
    ld h,c
    ld l,c
    mlt hl
    ld (ix+0),l
    ld (ix+1),h
    inc ix
    inc ix
    inc c
    djnz mul_row
    ld bc,(products)
    mlt bc
    ld de,(products+2)
    mlt de
    ld sp,stack_top
    mlt sp
    ld sp,stack_top
    ret

mul_demo:
    ld bc,1234
    ld de,5678
    call mul16
    ld (big_result),hl
    ld (big_result+2),de
    ld a,d
    tst a
    tst b
    tst c
    tst d
    tst e
    tst h
    tst l
    ld hl,big_result
    tst (hl)
    tst 0x0f
    ret z
    ld a,(big_result+3)
    call hex_out
    ld a,(big_result+2)
    call hex_out
    ret

hex_out:
    push af
    rrca
    rrca
    rrca
    rrca
    call hex_digit
    pop af
hex_digit:
    and 0x0f
    add a,0x90
    daa
    adc a,0x40
    daa
    rst 0x08
    ret

; the remaining Z80 groups, as the Z180 runs them
z80_groups:
    ld iy,products
    sla (iy+2)
    sra (iy+3)
    srl (iy-1)
    rl c
    rr d
    rlc e
    rrc h
    set 7,(iy+4)
    bit 0,(iy+5)
    res 1,(iy+6)
    ex (sp),iy
    ex (sp),iy
    ld a,i
    ld a,r
    ld r,a
    in a,(c)
    out (c),e
    in l,(c)
    ld de,(uptime)
    ld (uptime),de
    sbc hl,de
    adc hl,bc
    neg
    im 1
    im 0
    cpir
    cpdr
    inir
    indr
    otir
    otdr
    ldir
    lddr
    rld
    rrd
    exx
    ex af,af'
    retn

; ---------------------------------------------------------------------
; data

hello:
    db "Z180 up", 13, 10, 0
bye:
    db "halted", 13, 10, 0
timer_reload:
    db 0x00, 0x30
port_init:
    db 0x00, 0x80, 0x00, 0x00
dma_setup:
    dw ram_start, 0
    db 0
    dw products, 0
    db 0
uptime:
    dw 0
big_result:
    dw 0, 0
products:
    ds 20
    ds 48
stack_top:
vectors:
    dw int_timer, int_timer, int_timer, int_timer
