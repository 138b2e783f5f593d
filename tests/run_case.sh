#!/bin/sh
# One whole-run transcript: CASE.in goes to standard input, CASE.out is the exact standard output
# expected and CASE.status the exit status expected (0 where there is no such file).
# A program that runs away is stopped small: after 60 seconds, or once it has written 4 MiB more
# than expected, so that a failure shows a short diff rather than hundreds of megabytes.
# Usage: run_case.sh CASE COMMAND [ARGUMENT...]
set -u
case_path=$1
shift
expected_status=0
if [ -f "$case_path.status" ]; then expected_status=$(cat "$case_path.status"); fi
output_cap=$(( $(wc -c < "$case_path.out") + 4194304 ))

actual=$(mktemp)
status_file=$(mktemp)
trap 'rm -f "$actual" "$status_file"' EXIT
# A signal ends sh without its EXIT trap unless the script exits on it.
trap 'exit 1' INT TERM HUP
{ timeout -s KILL 60 "$@" < "$case_path.in"; echo $? > "$status_file"; } | head -c "$output_cap" > "$actual"
status=$(cat "$status_file")

failed=0
if ! cmp -s "$case_path.out" "$actual"; then
    echo "standard output differs from $case_path.out (< expected, > actual):"
    diff "$case_path.out" "$actual" | head -n 40 | cut -c 1-300
    failed=1
fi
if [ "$(wc -c < "$actual")" -ge "$output_cap" ]; then
    echo "stopped after $output_cap bytes of output"
elif [ "$status" = 137 ]; then
    echo "stopped after 60 seconds"
fi
if [ "$status" != "$expected_status" ]; then
    echo "exit status $status, expected $expected_status"
    failed=1
fi
exit $failed
