#!/bin/sh
# A run whose standard output cannot be written must fail, and say so in one line on standard
# error, rather than end as if the transcript had been delivered.
# Usage: unwritable_output.sh PROGRAM INPUT
set -u
program=$1
input=$2
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
failed=0

check() {
    description=$1
    status=$2
    if [ "$status" -eq 0 ]; then
        echo "$description: exit status 0"
        failed=1
    fi
    lines=$(wc -l < "$errors")
    if [ "$lines" -ne 1 ]; then
        echo "$description: $lines lines on standard error, expected 1:"
        cat "$errors"
        failed=1
    fi
}

"$program" < "$input" > /dev/full 2> "$errors"
check "output to /dev/full" $?
"$program" < "$input" >&- 2> "$errors"
check "output closed" $?
exit $failed
