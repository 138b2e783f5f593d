#!/bin/sh
# At the largest node count accepted under an address-space limit (ulimit -v), a run of a few
# pairs finishes: the count's check leaves room for them, so that pairs are never typed in vain
# for an analysis that is then refused. The boundary moves by a page or so from run to run, with
# where the kernel puts the stack and the libraries, so every count a little under the largest
# found is tried: each must be refused at once, or finish.
# Usage: count_boundary.sh PROGRAM
set -u
program=$1
limit_kib=8192
pairs=3
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
# A signal ends sh without its EXIT trap unless the script exits on it.
trap 'exit 1' INT TERM HUP

# run COUNT [PAIRS]: a run of COUNT vertices with pairs 0 1 to 0 PAIRS under the limit, its
# transcript in $folder/run and its exit status in $folder/status.
run() {
    {
        echo "$1"
        pair=1
        while [ "$pair" -le "${2:-0}" ]; do
            echo "0 $pair"
            pair=$((pair + 1))
        done
        echo "-1 -1"
    } > "$folder/input"
    (ulimit -v "$limit_kib" && exec "$program") < "$folder/input" > "$folder/run" 2>&1
    echo $? > "$folder/status"
}
is_accepted() { grep -q '^Enter pairs' "$folder/run"; }

low=1
high=100000000
while [ $((high - low)) -gt 1 ]; do
    middle=$(((low + high) / 2))
    run "$middle"
    if is_accepted; then low=$middle; else high=$middle; fi
done
echo "the largest count accepted: $low"

failed=0
count=$low
while [ "$count" -gt $((low - 1000)) ]; do
    run "$count" "$pairs"
    if is_accepted && { [ "$(cat "$folder/status")" != 0 ] || grep -q 'Out of memory' "$folder/run"; }; then
        echo "a count of $count was accepted, and its $pairs pairs then refused:"
        tail -c 300 "$folder/run"
        echo
        failed=1
    fi
    count=$((count - 50))
done
exit $failed
