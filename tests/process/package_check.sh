#!/usr/bin/env bash
# The Debian packages work once installed: cpack builds velk, libvelk1,
# libvelk-dev and python3-velk into BUILD/package; each holds what it should
# and nothing of another; all four unpacked into one scratch root (as dpkg
# would install them) give a velk that assembles an example to the bytes of
# the built one, a Python binding that imports and assembles from there, and
# a libvelk-dev that examples/embed builds against with pkg-config. Where
# lintian is installed, it reports nothing for any of them. Exit 77 (skip)
# without dpkg-deb.
set -euo pipefail
build=$(realpath "${1:?usage: package_check.sh BUILD_DIR SOURCE_DIR}")
source=$(realpath "${2:?usage: package_check.sh BUILD_DIR SOURCE_DIR}")
command -v dpkg-deb >/dev/null || { echo "dpkg-deb missing: skipped"; exit 77; }
command -v cpack >/dev/null || { echo "cpack missing: skipped"; exit 77; }
fail=0
bad() { echo "FAIL: $*"; fail=1; }

out="$build/package"
rm -rf "$out"
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
arch=$(dpkg --print-architecture)
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
version=$(sed -n 's/^project(velk VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")

# The version is written once, in the project: the changelog's newest entry
# and the manual pages' headers must name it.
[ "$(dpkg-parsechangelog -l "$source/packaging/changelog" -S Version 2>/dev/null || sed -n '1s/.*(\(.*\)).*/\1/p' "$source/packaging/changelog")" = "$version" ] ||
  bad "packaging/changelog does not begin with version $version"
for page in velk velk-dos velk-lsp; do
  grep -q "^\.TH .* \"VELK ${version%.*}\"" "$source/docs/$page.1" || bad "docs/$page.1 does not name version ${version%.*}"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
mkdir "$root"
# package, architecture, files it must hold (paths below /usr)
while read -r package parch files; do
  deb="$out/${package}_${version}_${parch/any/$arch}.deb"
  [ -f "$deb" ] || { bad "no package $(basename "$deb")"; continue; }
  listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
  for f in ${files//@/$triplet}; do
    grep -qx "./usr/$f" <<<"$listing" || bad "$package lacks /usr/$f"
  done
  grep -qx "./usr/share/doc/$package/copyright" <<<"$listing" || bad "$package lacks its copyright file"
  dpkg-deb -x "$deb" "$root"
done <<EOF2
velk any bin/velk bin/velk-dos bin/velk-lsp share/man/man1/velk.1.gz share/man/man1/velk-dos.1.gz share/man/man1/velk-lsp.1.gz share/doc/velk/README.md share/doc/velk/docs/manual.md share/doc/velk/docs/instructions.md share/doc/velk/changelog.gz
libvelk1 any lib/@/libvelk.so.1
libvelk-dev any include/velk/velk.h lib/@/libvelk.so lib/@/libvelk.a lib/@/pkgconfig/velk.pc lib/@/cmake/velk/velkConfig.cmake
python3-velk all lib/python3/dist-packages/velk.py
EOF2
# Each file in one package only: the library's files in libvelk1 alone.
for deb in "$out"/velk_*.deb "$out"/libvelk-dev_*.deb "$out"/python3-velk_*.deb; do
  if dpkg-deb -c "$deb" | awk '{print $6}' | grep -q 'libvelk\.so\.1'; then bad "$(basename "$deb") holds libvelk.so.1"; fi
done
# The README's links to the manual and the reference hold where it is installed.
doc="$root/usr/share/doc/velk"
for link in $(grep -o '](docs/[a-z]*\.md)' "$doc/README.md" | tr -d '()]' | sort -u); do
  [ -f "$doc/$link" ] || bad "the installed README links to $link, which is not installed"
done

cp "$source/examples/hello.asm" "$work/unpacked.asm"
cp "$source/examples/hello.asm" "$work/built.asm"
(cd "$work" && "$root/usr/bin/velk" -q unpacked.asm && "$build/velk" -q built.asm)
cmp -s "$work/unpacked.bin" "$work/built.bin" || bad "the packaged velk assembles hello.asm otherwise"

libdir="$root/usr/lib/$triplet"
# A sanitizer build's library needs the sanitizer's runtime loaded first,
# which a plain python3 or C program does not do: its library is loaded in
# the other builds.
loads=1
[ "${VELK_SANITIZED_BUILD:-}" = 1 ] && loads=0
if [ $loads = 1 ] && command -v python3 >/dev/null; then
  got=$(PYTHONPATH="$root/usr/lib/python3/dist-packages" VELK_LIBRARY="$libdir/libvelk.so.1" \
        python3 -c 'import velk; print(velk.__file__.startswith("'"$root"'"), velk.assemble(" djnz $\n", level=2).hex())') ||
    bad "the packaged binding does not import"
  [ "$got" = "True 10fe" ] || bad "the packaged binding gives '$got'"
fi

if [ $loads = 1 ] && command -v pkg-config >/dev/null && command -v cc >/dev/null; then
  cp -r "$doc/examples/embed" "$work/embed"
  # velk.pc names /usr: the scratch root stands in for it.
  if make -s -C "$work/embed" PKG_CONFIG_PATH= PKG_CONFIG_LIBDIR="$libdir/pkgconfig" \
       PKG_CONFIG_SYSROOT_DIR="$root" >"$work/embed.log" 2>&1; then
    [ "$(LD_LIBRARY_PATH="$libdir" "$work/embed/embed")" = "$(cat "$source/tests/library/embed.expected")" ] ||
      bad "examples/embed built against libvelk-dev prints otherwise"
  else
    cat "$work/embed.log"; bad "examples/embed does not build against libvelk-dev"
  fi
fi

if command -v lintian >/dev/null; then
  if ! report=$(lintian --fail-on error,warning "$out"/*.deb 2>&1); then bad "lintian fails"; fi
  report=$(grep -v 'running with root privileges' <<<"$report" || true)
  [ -z "$report" ] || { echo "$report"; bad "lintian reports"; }
fi
[ $fail -eq 0 ] && echo "packages $(cd "$out" && ls ./*.deb | tr '\n' ' ')install and work"
exit $fail
