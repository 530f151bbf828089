#!/usr/bin/env bash
# The Windows release archive works once unpacked: cpack builds
# velk-<version>-windows-x86_64.zip into BUILD/package, it is unpacked into
# a temporary folder, and there
#   - it holds the programs, the DLL with its import library, the header,
#     the manual pages as text and the manual;
#   - the programs and the DLL load no DLL beyond those of Windows, and the
#     DLL exports the functions of velk.h alone;
#   - the unpacked velk.exe assembles examples/hello.asm under Wine to the
#     bytes the Linux build gives (those below, and those of
#     SOURCE/build/release/velk where it is built);
#   - examples/embed from the archive, built with the toolchain file through
#     find_package(velk), runs under Wine with bin/ on its path; so does the
#     same example built with the flags pkg-config reads from the unpacked
#     lib/pkgconfig/velk.pc, which names the folder it was unpacked in.
# WINEPREFIX and WINEDEBUG come from the test's environment.
#   zip_check.sh BUILD_DIR SOURCE_DIR OBJDUMP
set -euo pipefail
build=$(realpath "${1:?usage: zip_check.sh BUILD_DIR SOURCE_DIR OBJDUMP}")
source=$(realpath "${2:?usage: zip_check.sh BUILD_DIR SOURCE_DIR OBJDUMP}")
objdump=${3:?usage: zip_check.sh BUILD_DIR SOURCE_DIR OBJDUMP}
export LC_ALL=C.UTF-8
. "$(dirname "$0")/../support/checks.sh"

out="$build/package"
rm -rf "$out"
mkdir -p "$out"
(cd "$build" && cpack -G ZIP -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
zip=$(ls "$out"/velk-*-windows-x86_64.zip)
case "$(basename "$zip")" in
  velk-[0-9]*.[0-9]*.[0-9]*-windows-x86_64.zip) echo "ok: archive $(basename "$zip")" ;;
  *) echo "FAIL: unexpected archive name $(basename "$zip")"; exit 1 ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$zip")
root="$work/$(basename "$zip" .zip)"
for f in bin/velk.exe bin/velk-dos.exe bin/libvelk.dll lib/libvelk.dll.a include/velk/velk.h \
         share/doc/velk/velk.txt share/doc/velk/velk-dos.txt share/doc/velk/velk-lsp.txt \
         share/doc/velk/docs/manual.md share/doc/velk/docs/instructions.md share/doc/velk/README.md bin/velk-lsp.exe \
         share/doc/velk/copyright lib/cmake/velk/velkConfig.cmake; do
  [ -s "$root/$f" ] || { echo "FAIL: missing in the archive: $f"; fail=1; }
done
doc="$root/share/doc/velk"
# Plain text: the page's header, and nothing but printable ASCII, tabs and
# line feeds (no overstriking, no escape sequences).
check "manual pages as plain text" "VELK(1) VELK-DOS(1) 0" \
  "$(head -n 1 "$doc/velk.txt" | awk '{print $1}') $(head -n 1 "$doc/velk-dos.txt" | awk '{print $1}') \
$(cat "$doc"/*.txt | LC_ALL=C tr -d '\n\t -~' | wc -c)"

# Windows' own DLLs alone: no libstdc++, libgcc or winpthread beside them.
for f in velk.exe velk-dos.exe libvelk.dll; do
  dlls=$("$objdump" -p "$root/bin/$f" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort | tr '\n' ' ')
  check "$f imports from Windows alone" "KERNEL32.dll msvcrt.dll " "$dlls"
done
exports=$("$objdump" -p "$root/bin/libvelk.dll" |
  sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
declared=$(grep -o 'VELK_API [^(]*\bvelk_[a-z_]*(' "$source/include/velk/velk.h" | grep -o 'velk_[a-z_]*' |
  sort -u | tr '\n' ' ')
check "the DLL exports the functions of velk.h alone" "$declared" "$exports"

# hello.asm: org 0x100, ld c,9 / ld de,message / call 5 / ret, the text.
hello="0e09110901cd0500c948656c6c6f2c20776f726c64210d0a24"
mkdir "$work/run"
cp "$source/examples/hello.asm" "$work/run/"
(cd "$work/run" && wine "$root/bin/velk.exe" -q hello.asm >out.txt 2>&1) || { cat "$work/run/out.txt"; fail=1; }
check "hello.asm with the unpacked velk.exe" "$hello" "$(od -An -tx1 -v "$work/run/hello.bin" | tr -d ' \n')"
if [ -x "$source/build/release/velk" ]; then
  mkdir "$work/linux"
  cp "$source/examples/hello.asm" "$work/linux/"
  (cd "$work/linux" && "$source/build/release/velk" -q hello.asm >/dev/null 2>&1) || true
  cmp -s "$work/run/hello.bin" "$work/linux/hello.bin"; check "hello.bin equals the Linux build's" 0 $?
  cmp -s "$work/run/hello.lst" "$work/linux/hello.lst"; check "hello.lst equals the Linux build's" 0 $?
fi

# The DLL as a developer meets it.
expected=$(cat "$source/tests/library/embed.expected")
if cmake -S "$root/share/doc/velk/examples/embed" -B "$work/embed" -G Ninja \
     -DCMAKE_TOOLCHAIN_FILE="$source/cmake/toolchain-mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
     -Dvelk_DIR="$root/lib/cmake/velk" >"$work/embed.log" 2>&1 &&
   cmake --build "$work/embed" >>"$work/embed.log" 2>&1; then
  loads=$("$objdump" -p "$work/embed/embed.exe" | grep -c 'DLL Name: libvelk.dll')
  check "examples/embed loads libvelk.dll" 1 "$loads"
  bin=$(printf 'Z:%s' "$root/bin" | tr / '\\')
  # (The example prints in text mode, with CR LF.)
  output=$(cd "$work/embed" && WINEPATH="$bin" wine ./embed.exe 2>"$work/embed.err" | tr -d '\r') || true
  check "examples/embed against the DLL" "$expected" "$output"
else
  echo "FAIL: examples/embed does not build against the archive:"; cat "$work/embed.log"; fail=1
fi

# pkg-config from wherever the archive was unpacked.
if command -v pkg-config >/dev/null; then
  export PKG_CONFIG_LIBDIR="$root/lib/pkgconfig" PKG_CONFIG_PATH=
  check "velk.pc names the unpacked folder" "$root" "$(realpath -m "$(pkg-config --variable=prefix velk)")"
  bin=$(printf 'Z:%s' "$root/bin" | tr / '\\')
  mkdir "$work/pc"
  # shellcheck disable=SC2046
  if x86_64-w64-mingw32-gcc-posix -std=c99 -O2 $(pkg-config --cflags velk) \
       -o "$work/pc/embed.exe" "$root/share/doc/velk/examples/embed/embed.c" $(pkg-config --libs velk) \
       >"$work/pc.log" 2>&1; then
    output=$(cd "$work/pc" && WINEPATH="$bin" wine ./embed.exe 2>/dev/null | tr -d '\r') || true
    check "examples/embed built with pkg-config" "$expected" "$output"
  else
    echo "FAIL: examples/embed does not build with pkg-config:"; cat "$work/pc.log"; fail=1
  fi
fi
exit $fail
