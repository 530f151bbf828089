#!/bin/sh
# Checks the manual pages.
#
#   check_man.sh PAGE...
#       Renders each page with groff (man macros, all warnings on) and fails
#       when groff prints anything or exits with a nonzero status. Exits
#       with 77 (skipped) when groff is not installed.
#
#   check_man.sh --options PROGRAM PAGE [PROGRAM PAGE]...
#       Fails unless every option line that PROGRAM --help prints appears in
#       PAGE: the option as a line of its own and its help text, full stop
#       included, as another.
#
#   check_man.sh --long-options TABLE PAGE...
#       Fails unless every long option of TABLE (the source file whose rows
#       begin {"--name=) and --version appear in each PAGE.

status=0
tab=$(printf '\t')

if [ "$1" = "--long-options" ]; then
    table=$2
    shift 2
    options=$(sed -n 's/.*{"\(--[a-z0-9-]*=\)".*/\1/p' "$table")
    if [ -z "$options" ]; then
        echo "$table: no long option found"
        exit 1
    fi
    for page in "$@"; do
        text=$(sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' "$page")
        for option in $options --version; do
            if ! printf '%s\n' "$text" | grep -Fq -- "$option"; then
                echo "$page: no $option"
                status=1
            fi
        done
    done
    exit $status
fi

if [ "$1" = "--options" ]; then
    shift
    while [ $# -ge 2 ]; do
        program=$1 page=$2
        shift 2
        # The page as text lines: font escapes and \- undone, the .B macro
        # and the quotes around its argument taken off.
        text=$(sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' -e 's/^\.B //' -e 's/^"\(.*\)"$/\1/' "$page")
        # The help exits with 1; its option lines start with a tab.
        help=$("$program" --help | sed -n "s/^$tab//p")
        if [ -z "$help" ]; then
            echo "$program --help printed no option line"
            status=1
            continue
        fi
        while IFS= read -r line; do
            option=$(printf '%s\n' "$line" | sed 's/ *: .*//')
            description=$(printf '%s\n' "$line" | sed 's/^[^:]*: //')
            for want in "$option" "$description"; do
                if ! printf '%s\n' "$text" | grep -Fqx -- "$want"; then
                    echo "$page: no line \"$want\" (from \"$tab$line\")"
                    status=1
                fi
            done
        done <<EOF
$help
EOF
    done
    exit $status
fi

if ! command -v groff >/dev/null 2>&1; then
    echo "groff is not installed: man pages not checked"
    exit 77
fi

for page in "$@"; do
    if ! output=$(groff -man -ww -z "$page" 2>&1); then
        echo "$page: groff failed"
        status=1
    fi
    if [ -n "$output" ]; then
        printf '%s:\n%s\n' "$page" "$output"
        status=1
    fi
done
exit $status
