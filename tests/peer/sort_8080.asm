; An 8080 program in Zilog mnemonics: sorts a table of records, converts
; numbers to decimal text, keeps a checksum and talks to a terminal port.
; Only instructions the 8080 has: assembled by velk -x0 -n, by pasmo and
; by GNU as; the three binaries must be identical.

con_data        equ 0x01
con_status      equ 0x00
tx_ready        equ 0x02
rx_ready        equ 0x01
entries         equ 12
entry_size      equ 4
cr              equ 13
lf              equ 10

boot:
    jp init
    ds 5
rst1:                           ; restart 8: print the character in a
    jp conout
    ds 5
rst2:                           ; restart 16: print a newline
    ld a,cr
    call conout
    ld a,lf
    jp conout

init:
    ld sp,stack
    di
    ld hl,hello
    call print
    call fill_table
    call sort
    call show_table
    call checksum
    ld (sum),hl
    call show_sum
    ei
    halt

; ---------------------------------------------------------------------
; terminal

conout:
    push af
conout_wait:
    in a,(con_status)
    and tx_ready
    jp z,conout_wait
    pop af
    out (con_data),a
    ret

conin:
    in a,(con_status)
    and rx_ready
    jp z,conin
    in a,(con_data)
    and 0x7f
    ret

print:
    ld a,(hl)
    or a
    ret z
    call conout
    inc hl
    jp print

; print hl as an unsigned decimal number without leading zeros
print_dec:
    ld de,digits
    push de
    ld bc,-10000
    call dec_digit
    ld bc,-1000
    call dec_digit
    ld bc,-100
    call dec_digit
    ld bc,-10
    call dec_digit
    ld a,l
    add a,'0'
    ld (de),a
    inc de
    xor a
    ld (de),a
    pop hl
strip:
    ld a,(hl)
    cp '0'
    jp nz,print
    inc hl
    ld a,(hl)
    or a
    jp z,print_zero
    jp strip
print_zero:
    dec hl
    jp print

; one decimal digit: count how often bc (negative) fits into hl
dec_digit:
    ld a,'0'-1
dec_loop:
    inc a
    add hl,bc
    jp c,dec_loop
    push af
    ld a,c
    cpl
    ld c,a
    ld a,b
    cpl
    ld b,a
    inc bc
    add hl,bc
    pop af
    ld (de),a
    inc de
    ret

; print a as two hex digits
print_hex:
    push af
    rrca
    rrca
    rrca
    rrca
    call hex_digit
    pop af
hex_digit:
    and 0x0f
    cp 10
    jp c,hex_low
    add a,'A'-'0'-10
hex_low:
    add a,'0'
    jp conout

; ---------------------------------------------------------------------
; the table: entries of a key byte, a flag byte and a 16-bit value

fill_table:
    ld hl,table
    ld b,entries
    ld c,0x5a
fill_next:
    ld a,c
    rlca
    xor b
    ld c,a
    ld (hl),a
    inc hl
    ld (hl),b
    inc hl
    ld e,a
    ld d,b
    ex de,hl
    add hl,hl
    add hl,hl
    ex de,hl
    ld (hl),e
    inc hl
    ld (hl),d
    inc hl
    dec b
    jp nz,fill_next
    ret

; bubble sort by the key byte, swapping whole entries
sort:
    ld a,entries-1
    ld (passes),a
sort_pass:
    ld hl,table
    ld a,entries-1
    ld (count),a
    xor a
    ld (swapped),a
sort_step:
    ld a,(hl)
    push hl
    ld de,entry_size
    add hl,de
    cp (hl)
    pop de
    jp c,sort_keep
    jp z,sort_keep
    call swap_entry
    ld a,1
    ld (swapped),a
sort_keep:
    ex de,hl
    ld bc,entry_size
    add hl,bc
    ld a,(count)
    dec a
    ld (count),a
    jp nz,sort_step
    ld a,(swapped)
    or a
    ret z
    ld a,(passes)
    dec a
    ld (passes),a
    jp nz,sort_pass
    ret

; swap the entries at de and hl
swap_entry:
    push hl
    push de
    ld c,entry_size
swap_byte:
    ld a,(de)
    ld b,(hl)
    ld (hl),a
    ld a,b
    ld (de),a
    inc hl
    inc de
    dec c
    jp nz,swap_byte
    pop de
    pop hl
    ret

show_table:
    ld hl,table
    ld b,entries
show_next:
    ld a,(hl)
    call print_hex
    ld a,' '
    rst 0x08
    inc hl
    inc hl
    ld e,(hl)
    inc hl
    ld d,(hl)
    inc hl
    push hl
    push bc
    ex de,hl
    call print_dec
    rst 0x10
    pop bc
    pop hl
    dec b
    jp nz,show_next
    ret

; sum of all bytes of the table in hl, with the carries in the high byte
checksum:
    ld hl,table
    ld bc,entries*entry_size
    ld de,0
check_next:
    ld a,(hl)
    add a,e
    ld e,a
    ld a,d
    adc a,0
    ld d,a
    inc hl
    dec bc
    ld a,b
    or c
    jp nz,check_next
    ex de,hl
    ret

show_sum:
    ld hl,sum_text
    call print
    ld hl,(sum)
    ld a,h
    call print_hex
    ld a,l
    call print_hex
    rst 0x10
    ret

; ---------------------------------------------------------------------
; odds and ends of the 8080 instruction set

flags_demo:
    ld a,0x99
    add a,0x01
    daa
    scf
    ccf
    cpl
    rla
    rra
    sbc a,0x10
    sub 3
    and 0xf0
    or 0x0f
    xor 0x55
    cp 0x20
    ret nc
    ret c
    ret po
    ret pe
    ret p
    ret m
    ret nz
    ret z
    ld b,a
    ld c,b
    ld d,c
    ld e,d
    ld h,e
    ld l,h
    ld a,l
    adc a,b
    sbc a,c
    add a,(hl)
    adc a,(hl)
    sub (hl)
    sbc a,(hl)
    and (hl)
    xor (hl)
    or (hl)
    cp (hl)
    inc (hl)
    dec (hl)
    ld (hl),0x20
    ld (hl),e
    ld (sum+1),a
    ret

memory_demo:
    ld bc,table
    ld de,table+2
    ld a,(bc)
    ld (de),a
    ld a,(de)
    ld (bc),a
    inc bc
    dec de
    inc sp
    dec sp
    add hl,sp
    add hl,de
    add hl,bc
    ld hl,(sum)
    ld (sum),hl
    ld a,(count)
    ld (count),a
    ex (sp),hl
    ld sp,hl
    push bc
    push de
    push hl
    push af
    pop af
    pop hl
    pop de
    pop bc
    call nz,conout
    call z,conout
    call nc,conout
    call c,conout
    call po,conout
    call pe,conout
    call p,conout
    call m,conout
    jp nc,memory_demo
    jp po,memory_demo
    jp pe,memory_demo
    jp p,memory_demo
    jp m,memory_demo
    rst 0x00
    rst 0x18
    rst 0x20
    rst 0x28
    rst 0x30
    rst 0x38
    ld hl,fill_table
    jp (hl)

; ---------------------------------------------------------------------
; data

hello:
    db "Sorting ", '0'+entries/10, '0'+entries-entries/10*10, " entries", cr, lf, 0
sum_text:
    db "Checksum ", 0
passes:
    db 0
count:
    db 0
swapped:
    db 0
sum:
    dw 0
digits:
    ds 6
table:
    ds entries*entry_size
    ds 64
stack:
    dw boot
