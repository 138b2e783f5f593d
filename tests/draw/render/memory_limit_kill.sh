#!/bin/sh
# Graphviz's child ended by a memory cgroup's limit, as a container or a CI runner sets one: the
# run says that Graphviz ran out of memory, in one line with status 1, rather than that it
# crashed, and nothing is written. The picture is a page of 1,000 vertices each with a tooltip of
# 120,000 characters, which its child holds several times over while the program itself holds
# little. The cgroup is made below the test's own and removed on the way out, whatever
# happened; the run is under a watchdog. Exits 77 (skipped) where cgroups cannot be made here.
# Usage: memory_limit_kill.sh SCC SCC_DRAW
set -u
scc=$1
draw=$2
tests=$(dirname "$0")/../..
limit=$((150 << 20))

test_name=memory_limit_kill
. "$tests/cgroup/memory_cgroups.sh"

cgroup=$base/scc-draw-test-$$
hand_down_memory "$base" 2> /dev/null
mkdir "$cgroup" 2> /dev/null && made=$cgroup && echo "$limit" > "$cgroup/$limit_file" 2> /dev/null ||
    skip "cannot make a memory cgroup with a limit below $base"
# Swap would only slow the run down to the same end.
if [ "$version" = 1 ]; then
    echo "$limit" > "$cgroup/memory.memsw.limit_in_bytes" 2> /dev/null
else
    echo 0 > "$cgroup/memory.swap.max" 2> /dev/null
fi

printf '1000\n-1 -1\n' | "$scc" > "$folder/run.txt"
tooltip=$(head -c 120000 /dev/zero | tr '\0' a)
timeout -s KILL 120 sh -c 'echo $$ > "$0/cgroup.procs" && exec "$@"' "$cgroup" "$draw" -T svg \
    "-Ntooltip=$tooltip" -o "$folder/run.svg" "$folder/run.txt" 2> "$folder/said"
status=$?

failed=0
expected="scc-draw: Graphviz ran out of memory while laying out the picture, and the kernel ended it (a memory limit, or the machine's memory); nothing written"
if [ "$status" != 1 ] || [ "$(cat "$folder/said")" != "$expected" ]; then
    echo "exit status $status, and said: $(cat "$folder/said")"
    failed=1
fi
left=$(ls -A "$folder" | grep -v -x -e run.txt -e said)
if [ -n "$left" ]; then
    echo "left behind:" $left
    failed=1
fi
exit $failed
