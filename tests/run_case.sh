#!/bin/sh
# One whole-run transcript: CASE.in goes to standard input, CASE.out is the exact standard output
# expected and CASE.status the exit status expected (0 where there is no such file).
# Usage: run_case.sh CASE COMMAND [ARGUMENT...]
set -u
case_path=$1
shift
expected_status=0
if [ -f "$case_path.status" ]; then expected_status=$(cat "$case_path.status"); fi

actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
"$@" < "$case_path.in" > "$actual"
status=$?

failed=0
if ! cmp -s "$case_path.out" "$actual"; then
    echo "standard output differs from $case_path.out (< expected, > actual):"
    diff "$case_path.out" "$actual" | head -n 40
    failed=1
fi
if [ "$status" != "$expected_status" ]; then
    echo "exit status $status, expected $expected_status"
    failed=1
fi
exit $failed
