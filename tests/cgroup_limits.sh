#!/bin/sh
# Memory limits where containers and CI runners set them, on cgroups this test makes itself
# below its own: a limit on the program's own cgroup, on a parent with the program in a child
# without a limit, with the cgroup full of page cache from a file written before the run or from
# one read three times, in a container's layout, where the container's cgroup is mounted in the
# hierarchy's place, and in a cgroup namespace of the program's own (the program moved below its
# root or outside it, and a namespace one level below the hierarchy's root). Each run is a
# whole-run case under run_case.sh's watchdog, and no cgroup may see an out-of-memory kill.
# Every cgroup made is removed on the way out, whatever happened. Exits 77 (skipped) where
# cgroups cannot be made here.
# Usage: cgroup_limits.sh PROGRAM NO_EDGES_CASE
set -u
program=$1
no_edges_case=$2
tests=$(dirname "$0")
refused=$tests/cgroup/fifteen_million_nodes
limit=$((100 << 20))

test_name=cgroup_limits
. "$tests/cgroup/memory_cgroups.sh"

parent=$base/scc-test-$$
child=$parent/program
hand_down_memory "$base" 2> /dev/null
mkdir "$parent" 2> /dev/null && made=$parent && hand_down_memory "$parent" 2> /dev/null &&
    mkdir "$child" && made="$child $parent" && echo "$limit" > "$parent/$limit_file" 2> /dev/null ||
    skip "cannot make memory cgroups with a limit below $base"

failed=0
# check WHAT CASE CGROUP [COMMAND...]: runs CASE with the program in CGROUP, through COMMAND.
check() {
    what=$1
    case_path=$2
    cgroup=$3
    shift 3
    if ! sh "$tests/run_case.sh" "$case_path" sh -c 'echo $$ > "$0/cgroup.procs" && exec "$@"' \
        "$cgroup" "$@" "$program"; then
        echo "failed: $what"
        failed=1
    fi
}

# A run that fits: 300,000 vertices take about 6 MiB at the count and at the analysis.
"$no_edges_case" 300000 "$folder/fits"

check "the program's own limit" "$refused" "$parent"
check "a parent's limit, the program in a child without one" "$refused" "$child"
check "a run that fits under a parent's limit" "$folder/fits" "$child"

# 150 MB written from the cgroup leave it full of clean page cache, which the kernel reclaims
# as soon as the run needs room.
if [ "$(stat -f -c %T "$folder")" = tmpfs ]; then
    echo "the page cache is not tried: $folder is on tmpfs, whose pages are not page cache"
else
    sh -c 'echo $$ > "$0/cgroup.procs" && exec dd if=/dev/zero of="$1" bs=1M count=150 \
        conv=fsync status=none' "$parent" "$folder/written"
    check "a run that fits in a cgroup full of page cache" "$folder/fits" "$parent"
    rm -f "$folder/written"
    # A file read three times from the cgroup: its pages are on the active list, clean, and
    # dropped as readily as inactive ones.
    sh -c 'echo $$ > "$0/cgroup.procs" && dd if=/dev/zero of="$1" bs=1M count=90 conv=fsync \
        status=none && for time in 1 2 3; do cat "$1" > /dev/null; done' "$parent" "$folder/read"
    check "a run that fits in a cgroup full of a file read three times" "$folder/fits" "$parent"
    rm -f "$folder/read"
fi

# A container on cgroup v1: its own cgroup mounted where the hierarchy would be, while
# /proc/self/cgroup names it by the host's path. Mounted in a private mount namespace, so that
# nothing outside sees it. The second run sees only a limit above the mount.
if [ "$version" = 1 ] && unshare -m true 2> /dev/null; then
    check "a container's layout" "$refused" "$parent" unshare -m sh -c \
        'mount --bind "$0" /sys/fs/cgroup/memory && exec "$@"' "$parent"
    check "a container's layout, the limit above the container" "$refused" "$child" unshare -m \
        sh -c 'mount --bind "$0" /sys/fs/cgroup/memory && exec "$@"' "$child"
else
    echo "the container layout is not tried: it needs cgroup v1 and unshare -m"
fi

# A cgroup namespace of the program's own (unshare -C), as container runtimes make them:
# /proc/self/cgroup names the namespace's root, and the hierarchy's mount, made outside the
# namespace, has its root above it.
if unshare -C true 2> /dev/null; then
    check "a cgroup namespace, the limit on its cgroup" "$refused" "$parent" unshare -C
    check "a cgroup namespace, the limit above its cgroup" "$refused" "$child" unshare -C
    check "a cgroup namespace, a run that fits" "$folder/fits" "$child" unshare -C
    # Moved after the namespace was made: into a cgroup below its root ("/program"), and into
    # one beside it ("/../other"), which only an ancestor outside the namespace holds.
    enter='echo $$ > "$0/cgroup.procs" && exec "$@"'
    check "a cgroup namespace, the program moved below its root" "$refused" "$parent" \
        unshare -C sh -c "$enter" "$child"
    other=$parent/other
    if mkdir "$other"; then
        made="$other $made"
        check "a cgroup namespace, the program moved outside it" "$refused" "$child" \
            unshare -C sh -c "$enter" "$other"
    fi
    # A namespace whose root is one level below the hierarchy's: its mount's root is "/..".
    top=$(dirname "$base" | sed 's|^\(/sys/fs/cgroup/[^/]*\).*|\1|')/scc-test-top-$$
    if [ "$base" != "$top" ] && mkdir "$top" 2> /dev/null; then
        made="$top $made"
        echo "$limit" > "$top/$limit_file"
        check "a cgroup namespace one level below the hierarchy's root" "$refused" "$top" unshare -C
    else
        echo "a namespace one level below the hierarchy's root is not tried: no cgroup can be made there"
    fi
else
    echo "cgroup namespaces are not tried: unshare -C is refused here"
fi

for cgroup in $made; do
    kills=$(oom_kills "$cgroup")
    if [ "${kills:-0}" != 0 ]; then
        echo "$cgroup saw $kills out-of-memory kills"
        failed=1
    fi
done
exit $failed
