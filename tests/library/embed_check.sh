#!/usr/bin/env bash
# The installed package as a user meets it: `cmake --install` into a fresh
# prefix, examples/embed built against that prefix once through
# find_package(velk) and once through pkg-config, both programs run, and the
# installed libvelk.so checked for its SONAME and its exports.
#
#   embed_check.sh BUILD_DIR SOURCE_DIR
#
# Exit 77 (skip) when a C compiler, make or pkg-config is missing.
set -euo pipefail

if [[ $# -ne 2 ]]; then
    echo "usage: $0 BUILD_DIR SOURCE_DIR" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
CMAKE=${CMAKE:-cmake}
CC=${CC:-cc}

for tool in "$CC" make pkg-config "$CMAKE"; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool not found"
        exit 77
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/velk-embed.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

"$CMAKE" --install "$build" --prefix "$prefix" >"$work/install.log"

# Where GNUInstallDirs put the libraries (lib, lib64 or lib/<multiarch>).
pc=$(find "$prefix" -name velk.pc -path '*/pkgconfig/*' | head -n 1)
if [[ -z "$pc" ]]; then
    echo "FAIL: no velk.pc installed under $prefix" >&2
    exit 1
fi
libdir=$(dirname "$(dirname "$pc")")
so=$libdir/libvelk.so
[[ -e "$so" ]] || { echo "FAIL: $so not installed" >&2; exit 1; }
[[ -f "$prefix/include/velk/velk.h" ]] || fail "include/velk/velk.h not installed"

# The shared library: SONAME libvelk.so.1, and exactly the functions the
# header declares are exported (nothing of the C++ inside).
soname=$(readelf -d "$so" | sed -n 's/.*(SONAME).*\[\(.*\)\].*/\1/p')
[[ "$soname" == libvelk.so.1 ]] || fail "SONAME is '$soname', not libvelk.so.1"
[[ -e "$libdir/libvelk.so.1" ]] || fail "libvelk.so.1 not installed beside libvelk.so"
nm -D --defined-only "$so" | awk '{print $NF}' | sort -u >"$work/exported"
grep -v '^velk_' "$work/exported" >"$work/foreign" || true
if [[ -s "$work/foreign" ]]; then
    fail "libvelk.so exports symbols outside velk_: $(head -n 5 "$work/foreign" | tr '\n' ' ')"
fi
grep -o 'VELK_API [^(]*\bvelk_[a-z_]*(' "$source/include/velk/velk.h" | grep -o 'velk_[a-z_]*' |
    sort -u >"$work/declared"
if ! diff -u "$work/declared" <(grep '^velk_' "$work/exported") >"$work/exports.diff"; then
    fail "exports differ from the functions of velk.h:"
    cat "$work/exports.diff" >&2
fi

# What embed.c prints (tests/library/embed.expected). The bytes, checked
# against pasmo and by hand:
#   21 0a 80  ld hl,table   06 03  ld b,3      7e  ld a,(hl)   23  inc hl
#   10 fc     djnz loop (0x8005 - 0x8009)      c9  ret         01 02 03  db
expected=$(cat "$source/tests/library/embed.expected")

check_program() {  # name binary
    local name=$1 binary=$2 output
    if ! readelf -d "$binary" | grep -q 'NEEDED.*\[libvelk\.so\.1\]'; then
        fail "$name: the program does not load libvelk.so.1"
    fi
    if ! output=$(LD_LIBRARY_PATH="$libdir" "$binary" 2>&1); then
        fail "$name: the program failed: $output"
        return
    fi
    if [[ "$output" != "$expected" ]]; then
        fail "$name: unexpected output"
        diff -u <(echo "$expected") <(echo "$output") >&2 || true
    fi
}

# find_package(velk) from the prefix.
if "$CMAKE" -S "$source/examples/embed" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_C_COMPILER="$CC" -DCMAKE_BUILD_TYPE=Release >"$work/cmake.log" 2>&1 &&
    "$CMAKE" --build "$work/cmake-build" >>"$work/cmake.log" 2>&1; then
    check_program cmake "$work/cmake-build/embed"
else
    fail "the CMake build of examples/embed failed:"
    cat "$work/cmake.log" >&2
fi

# pkg-config: velk.pc must name the prefix it was installed to.
export PKG_CONFIG_PATH=$(dirname "$pc")
includedir=$(pkg-config --variable=includedir velk)
pc_libdir=$(pkg-config --variable=libdir velk)
if [[ "$includedir" != "$prefix"/* || "$pc_libdir" != "$libdir" ]]; then
    fail "velk.pc names includedir=$includedir libdir=$pc_libdir, not the install prefix $prefix"
fi
mkdir "$work/make-build"
cp "$source/examples/embed/embed.c" "$source/examples/embed/Makefile" "$work/make-build/"
if make -C "$work/make-build" CC="$CC" >"$work/make.log" 2>&1; then
    check_program make "$work/make-build/embed"
else
    fail "the make build of examples/embed failed:"
    cat "$work/make.log" >&2
fi

if [[ $failures -ne 0 ]]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "ok: installed package, CMake and pkg-config builds of examples/embed"
