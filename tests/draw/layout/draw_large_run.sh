#!/bin/sh
# A random run of 2,000 vertices, its transcript six million lines long: laid out whole, its
# picture would take dot many minutes and gigabytes, so that is refused at once, pointing to
# --map, which draws it; composed, as it is by default, it takes seconds.
# Usage: draw_large_run.sh GENERATE_INPUT SCC SCC_DRAW
set -eu
generate=$1
scc=$2
draw=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A signal ends sh without its EXIT trap unless the script exits on it.
trap 'exit 1' INT TERM HUP
"$generate" random 2000 3000 5 | "$scc" > "$work/run.txt"
if "$draw" --layout=whole -o "$work/run.svg" "$work/run.txt" 2> "$work/errors"; then
    echo "the picture was not refused"
    exit 1
fi
grep -q '^scc-draw: a picture of .* is too large for dot to lay out within a minute; --map draws the components instead$' "$work/errors"
[ ! -e "$work/run.svg" ] && [ "$(ls "$work")" = "errors
run.txt" ]
"$draw" --map -o "$work/map.svg" "$work/run.txt"
grep -q '</svg>' "$work/map.svg"
"$draw" -o "$work/run.svg" "$work/run.txt" 2> "$work/errors"
grep -q '</svg>' "$work/run.svg"
