#!/usr/bin/env bash
# The layers hold: the core includes of the 8080 layer its one interface
# header (i80/target.h) alone, neither includes the library's layer or the
# programs, the library's layer includes no program, the programs include
# the library's layer alone (the language server, src/lsp, its own parts
# besides), and the public header includes nothing of the project. Prints
# every include that crosses a layer the wrong way. With a compiler given
# (CXX), every core source is then compiled against a copy of the core and
# i80/target.h alone (and the build's generated headers, such as the
# version), so that the core cannot reach the target otherwise.
set -euo pipefail
src="${1:?usage: check_layers.sh SOURCE_ROOT [CXX [GENERATED_DIR]]}"
cxx="${2:-}"
generated="${3:-}"
cd "$src"
bad=0
# check DIR ALLOWED_PATTERN: every project include in DIR matches the pattern.
check() {
    local dir=$1 allowed=$2
    while IFS= read -r hit; do
        local file=${hit%%:*} rest=${hit#*:}
        local line=${rest%%:*} text=${rest#*:}
        local target
        target=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' <<<"$text")
        [ -n "$target" ] || continue
        # A header of the same directory, named without a folder.
        [[ "$target" == */* ]] || continue
        if ! [[ "$target" =~ $allowed ]]; then
            echo "$file:$line: includes \"$target\" across the layers"
            bad=1
        fi
    done < <(grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' -r "$dir" || true)
}
check src/core '^(core/|i80/target\.h$)'
check src/i80 '^(core/|i80/)'
check src/api '^(core/|i80/|api/|velk/velk\.h$)'
check src/app '^api/'
check src/lsp '^(api/|lsp/)'
check include/velk '^$'
if [ -n "$cxx" ] && [ $bad -eq 0 ]; then
    alone=$(mktemp -d)
    trap 'rm -rf "$alone"' EXIT
    mkdir -p "$alone/core" "$alone/i80"
    cp src/core/*.h src/core/*.cpp "$alone/core/"
    cp src/i80/target.h "$alone/i80/"
    # The Windows file layer compiles against the Windows headers alone.
    mkdir -p "$alone/generated"
    [ -n "$generated" ] && cp "$generated"/*.h "$alone/generated/" 2>/dev/null
    ls "$alone"/core/*.cpp | grep -v '/windows_' |
        xargs -P "$(nproc)" -I{} sh -c '"$1" -std=c++20 -fsyntax-only -I "$2" -I "$3" -I "$2/generated" "$4" 2>"$4.err" ||
            { echo "src/core/${4##*/}: does not compile against i80/target.h alone:"; head -5 "$4.err"; }' \
            sh "$cxx" "$alone" "$PWD/include" {} >"$alone/report"
    if [ -s "$alone/report" ]; then
        cat "$alone/report"
        bad=1
    fi
fi
exit $bad
