#!/bin/bash
# Cross-checks the instruction encoders against independent assemblers:
# every Z80 form with pasmo (and GNU as for the z80 when present), the
# index-byte forms with pasmo, the Z180 forms with GNU as; then whole
# programs that mix every group with forward and backward labels: a Z80
# monitor, an 8080 sort assembled at the 8080 level, a Z180 driver set.
#
# Usage: pasmo_check.sh VELK   (exit 0 pass, 1 mismatch, 77 no peer installed)
set -u

velk=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

gas=z80-unknown-coff-as
objcopy=z80-unknown-coff-objcopy
have_pasmo=0; command -v pasmo >/dev/null && have_pasmo=1
have_gas=0; command -v $gas >/dev/null && command -v $objcopy >/dev/null && have_gas=1
if [ $have_pasmo = 0 ] && [ $have_gas = 0 ]; then
    echo "no peer assembler installed (pasmo, binutils-z80): skipped"
    exit 77
fi

failures=0
checks=0

# Assembles NAME.asm with velk at LEVEL into $work/NAME.velk.bin and a listing.
assemble_velk() {
    local name=$1 level=$2
    cp "$here/$name.asm" "$work/$name.asm"
    if ! (cd "$work" && "$velk" "-x$level" -n -q -z "-l$name.lst" "-o$name.velk.bin" "$name.asm" >"$name.velk.out" 2>&1); then
        echo "FAIL $name: velk refused the source"
        cat "$work/$name.velk.out"
        return 1
    fi
}

# Lists each velk listing line whose bytes differ from the peer's binary.
explain() {
    local name=$1 peer_bin=$2
    od -An -v -tx1 "$peer_bin" | tr -s ' \n' '\n' | sed '/^$/d' >"$work/peer.bytes"
    awk 'function hex(s,   i, v) { v = 0; for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1; return v }
        NR == FNR { peer[NR - 1] = $1; next }
        $2 == ":" && $1 ~ /^[0-9a-f][0-9a-f][0-9a-f][0-9a-f]$/ {
            addr = hex($1); bytes = substr($0, 8, 16); gsub(/ /, "", bytes)
            want = ""
            for (i = 0; i < length(bytes) / 2; i++) want = want peer[addr + i]
            if (want != bytes) { print "  velk " bytes " peer " want " :" substr($0, 24); shown++ }
            if (shown >= 20) exit
        }' "$work/peer.bytes" "$work/$name.lst"
}

# compare NAME PEER PEER_BIN
compare() {
    local name=$1 peer=$2 peer_bin=$3
    checks=$((checks + 1))
    if cmp -s "$work/$name.velk.bin" "$peer_bin"; then
        echo "ok   $name: velk and $peer agree ($(stat -c %s "$peer_bin") bytes)"
    else
        echo "FAIL $name: velk and $peer differ"
        cmp "$work/$name.velk.bin" "$peer_bin" | head -1
        explain "$name" "$peer_bin"
        failures=$((failures + 1))
    fi
}

with_pasmo() {
    local name=$1
    [ $have_pasmo = 1 ] || return 0
    if ! pasmo "$work/$name.asm" "$work/$name.pasmo.bin" >"$work/$name.pasmo.out" 2>&1; then
        echo "FAIL $name: pasmo refused the source"; cat "$work/$name.pasmo.out"
        failures=$((failures + 1)); return 0
    fi
    compare "$name" pasmo "$work/$name.pasmo.bin"
}

# GNU as knows no square brackets around memory operands.
with_gas() {
    local name=$1 march=$2
    [ $have_gas = 1 ] || return 0
    sed -e 's/\[\([a-z]*\)\]/(\1)/g' "$work/$name.asm" >"$work/$name.gas.asm"
    if ! $gas "-march=$march" -o "$work/$name.o" "$work/$name.gas.asm" >"$work/$name.gas.out" 2>&1 ||
        ! $objcopy -O binary "$work/$name.o" "$work/$name.gas.bin"; then
        echo "FAIL $name: GNU as refused the source"; cat "$work/$name.gas.out"
        failures=$((failures + 1)); return 0
    fi
    compare "$name" "GNU as" "$work/$name.gas.bin"
}

run_case() {
    local name=$1 level=$2 march=$3 use_pasmo=$4
    if ! assemble_velk "$name" "$level"; then
        failures=$((failures + 1)); return
    fi
    [ "$use_pasmo" = 1 ] && with_pasmo "$name"
    with_gas "$name" "$march"
}

run_case z80_forms 2 z80 1
run_case z80x_forms 3 z80+xyhl 1
run_case z180_forms 4 z180 0
run_case monitor_z80 3 z80+xyhl 1
run_case sort_8080 0 z80 1
run_case driver_z180 4 z180 0

if [ $checks = 0 ] && [ $failures = 0 ]; then
    echo "no peer could check any case: skipped"
    exit 77
fi
echo "$checks checks, $failures failed"
[ $failures = 0 ]
