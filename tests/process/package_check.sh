#!/usr/bin/env bash
# The Debian package works once unpacked: cpack builds it into BUILD/package,
# dpkg-deb -x unpacks it into a temporary directory, and the unpacked velk
# assembles an example to the same bytes as the built one; the manual pages
# and the library are where the package says. Exit 77 (skip) without
# dpkg-deb.
set -euo pipefail
build=$(realpath "${1:?usage: package_check.sh BUILD_DIR SOURCE_DIR}")
source=$(realpath "${2:?usage: package_check.sh BUILD_DIR SOURCE_DIR}")
command -v dpkg-deb >/dev/null || { echo "dpkg-deb missing: skipped"; exit 77; }
command -v cpack >/dev/null || { echo "cpack missing: skipped"; exit 77; }

out="$build/package"
rm -rf "$out"
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/velk_*_*.deb)
case "$(basename "$deb")" in
    velk_[0-9]*.[0-9]*_*.deb) ;;
    *) echo "unexpected package name $(basename "$deb")"; exit 1 ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/velk usr/bin/velk-dos usr/share/man/man1/velk.1.gz usr/share/man/man1/velk-dos.1.gz usr/share/man/man1/velk-lsp.1.gz usr/bin/velk-lsp \
         usr/share/doc/velk/copyright usr/share/doc/velk/changelog.gz usr/share/doc/velk/manual.md \
         usr/include/velk/velk.h usr/lib/pkgconfig/velk.pc; do
    [ -e "$work/root/$f" ] || { echo "missing in the package: $f"; exit 1; }
done
ls "$work"/root/usr/lib/libvelk.so.1 >/dev/null

cp "$source/examples/hello.asm" "$work/unpacked.asm"
cp "$source/examples/hello.asm" "$work/built.asm"
(cd "$work" && ./root/usr/bin/velk -q unpacked.asm && "$build/velk" -q built.asm)
cmp "$work/unpacked.bin" "$work/built.bin"
echo "package $(basename "$deb") unpacks and assembles"
