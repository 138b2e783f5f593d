#!/bin/sh
# An analysis that just fits under an address-space limit completes: the memory check must not
# count more than the run holds. The limit, of all the address space (ulimit -v) or of the data
# (ulimit -d), is what the program holds of it while it waits for the node count, plus what the program's own figure says a million vertices without edges need
# (LEAST_NEED prints it: the entered and the reversed graph's list heads, a flag and a stack
# entry a vertex), plus 512 KiB to spare, which holds the room the count's check keeps for a few
# pairs and the stack that the data's count takes in; a check that counted one byte a vertex
# more refuses it.
# Usage: address_space_limit.sh PROGRAM RUN_CASE LEAST_NEED NO_EDGES_CASE v|d
set -eu
program=$1
run_case=$2
least_need=$3
no_edges_case=$4
limit=$5
case $limit in
v) held_line=VmSize ;;
d) held_line=VmData ;;
esac
vertices=1000000
folder=$(mktemp -d)
trap 'exec 3>&-; rm -rf "$folder"' EXIT
# A signal ends sh without its EXIT trap unless the script exits on it.
trap 'exit 1' INT TERM HUP

# What the program holds before it takes anything for the graph.
mkfifo "$folder/input"
"$program" < "$folder/input" > "$folder/prompt" &
exec 3> "$folder/input"
until grep -q 'graph(ex: 10)? ' "$folder/prompt"; do sleep 0.05; done
held_kib=$(awk -v line="$held_line:" '$1 == line { print $2 }' "/proc/$!/status")
exec 3>&-
wait

need=$("$least_need" "$vertices")
limit_kib=$((held_kib + (need + 1023) / 1024 + 512))
"$no_edges_case" "$vertices" "$folder/million"
sh "$run_case" "$folder/million" sh -c "ulimit -$limit $limit_kib && exec \"\$0\"" "$program"
