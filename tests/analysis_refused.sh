#!/bin/sh
# A graph whose analysis the process cannot hold is refused before the analysis writes a line:
# the transcript goes from "Ready to perform topological sort" straight to "Out of memory.
# Abort.", with status 1. The run takes its pairs from a FIFO; once they are in, its address-space
# limit (prlimit) is set to what it holds plus half a mebibyte, far less than the reversed graph
# of a hundred thousand vertices needs.
# Usage: analysis_refused.sh PROGRAM
set -u
program=$1
folder=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2> /dev/null; exec 3>&-; rm -rf "$folder"' EXIT
# A signal ends sh without its EXIT trap unless the script exits on it.
trap 'exit 1' INT TERM HUP
mkfifo "$folder/input"
"$program" < "$folder/input" > "$folder/run" &
pid=$!
exec 3> "$folder/input"
printf '100000\n0 1\n' >&3
# The second edge prompt comes once the pair's printout is written.
tries=0
until [ "$(grep -c 'Enter 2 vertex IDs' "$folder/run")" -ge 2 ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 600 ] || { echo "the run never asked for its second pair"; exit 1; }
    sleep 0.05
done
held_kib=$(awk '$1 == "VmSize:" { print $2 }' "/proc/$pid/status")
prlimit --pid "$pid" --as=$(((held_kib + 512) * 1024))
printf -- '-1 -1\n' >&3
exec 3>&-
status=0
wait "$pid" || status=$?
pid=
expected=$(printf 'Ready to perform topological sort\nOut of memory. Abort.')
if [ "$status" != 1 ] || [ "$(tail -n 2 "$folder/run")" != "$expected" ]; then
    echo "status $status; the transcript ends:"
    tail -n 4 "$folder/run"
    exit 1
fi
