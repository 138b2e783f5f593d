#!/bin/sh
# A random run of 2,000 vertices, its transcript six million lines long, drawn as SVG without
# error. Graphviz's layout takes a minute or two of it.
# Usage: draw_large_run.sh GENERATE_INPUT SCC SCC_DRAW
set -eu
generate=$1
scc=$2
draw=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$generate" random 2000 3000 5 | "$scc" > "$work/run.txt"
"$draw" -o "$work/run.svg" "$work/run.txt"
grep -q '</svg>' "$work/run.svg"
