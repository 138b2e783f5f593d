#!/bin/sh
# The DOT that scc-draw writes for one transcript, against the file worked out by hand.
# Usage: run_dot_case.sh SCC_DRAW TRANSCRIPT EXPECTED [OPTION...]
set -u
draw=$1
transcript=$2
expected=$3
shift 3
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
if ! timeout 60 "$draw" -T dot "$@" "$transcript" > "$actual"; then
    echo "scc-draw failed"
    exit 1
fi
if ! cmp -s "$expected" "$actual"; then
    echo "DOT differs from $expected (< expected, > actual):"
    diff "$expected" "$actual" | head -n 40
    exit 1
fi
