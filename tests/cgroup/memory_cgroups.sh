# Memory cgroups that a test makes below its own, in cgroup v1 or v2, each removed on the way out
# whatever happened, and a scratch folder, $folder, removed with them. Sourced by a test that
# has set $test_name; exits 77 (skipped) where the machine has no memory controller.

skip() {
    echo "skipped: $*"
    exit 77
}

# This process's memory cgroup, and the names of its files, in cgroup v1 or v2.
v1_path=$(awk -F: '$2 ~ /(^|,)memory(,|$)/ { print $3 }' /proc/self/cgroup)
if [ -n "$v1_path" ]; then
    version=1
    base=/sys/fs/cgroup/memory$v1_path
    limit_file=memory.limit_in_bytes
elif grep -qw memory /sys/fs/cgroup/cgroup.controllers 2>/dev/null; then
    version=2
    base=/sys/fs/cgroup$(awk -F: '$1 == 0 { print $3 }' /proc/self/cgroup)
    limit_file=memory.max
else
    skip "no memory cgroup controller on this machine"
fi

made=""
folder=$(mktemp -d "$PWD/$test_name.XXXXXX")
remove_all() {
    for cgroup in $made; do
        while read -r pid; do kill -KILL "$pid" 2> /dev/null; done < "$cgroup/cgroup.procs"
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            rmdir "$cgroup" 2> /dev/null && break
            sleep 0.2
        done
    done
    rm -rf "$folder"
}
trap remove_all EXIT
trap 'exit 1' INT TERM

# Under cgroup v2 a cgroup's children get the memory controller only when it hands it down.
hand_down_memory() {
    if [ "$version" = 2 ]; then echo +memory > "$1/cgroup.subtree_control"; fi
}

oom_kills() {
    if [ "$version" = 1 ]; then
        awk '$1 == "oom_kill" { print $2 }' "$1/memory.oom_control"
    else
        awk '$1 == "oom_kill" { print $2 }' "$1/memory.events"
    fi
}
