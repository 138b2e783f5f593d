#!/bin/sh
# Writes that fail part of the way, in every format: onto a full file system, and past a
# file-size limit (ulimit -f), to a file named by -o and to standard output. Each must end with
# one line naming the cause and exit status 1, and leave nothing beside the target. The full
# file system is a small tmpfs mounted in a private mount namespace (unshare -m), which nothing
# outside the test sees; where that is not allowed it is skipped with a message.
# Usage: write_failures.sh SCC_DRAW TRANSCRIPT
set -u
draw=$1
transcript=$2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
# A signal ends sh without its EXIT trap unless the script exits on it.
trap 'exit 1' INT TERM HUP
failed=0

# expect WHAT FOLDER EXPECTED-ERRORS STATUS ERRORS: one failed write, and what it left.
expect() {
    if [ "$4" != 1 ] || [ "$5" != "$3" ]; then
        echo "$1: exit status $4, and said: $5"
        failed=1
    fi
    left=$(ls -A "$2" | grep -v '^filler$')
    if [ -n "$left" ]; then
        echo "$1: left behind:" $left
        failed=1
    fi
    rm -f "$2"/*
}

for format in dot svg png pdf; do
    errors=$( (ulimit -f 1; exec "$draw" -T "$format" -o "$folder/run.$format" "$transcript") 2>&1)
    expect "$format past ulimit -f" "$folder" "scc-draw: cannot write $folder/run.$format: File too large" \
        $? "$errors"
    errors=$( (ulimit -f 1; exec "$draw" -T "$format" "$transcript" > "$folder/out") 2>&1)
    status=$?
    rm -f "$folder/out"
    expect "$format to standard output past ulimit -f" "$folder" \
        "scc-draw: cannot write to standard output: File too large" $status "$errors"
done

if unshare -m true 2> /dev/null; then
    unshare -m sh -c '
        folder=$1 draw=$2 transcript=$3
        mount -t tmpfs -o size=16k tmpfs "$folder" || exit 2
        failed=0
        for format in dot svg png pdf; do
            head -c 1048576 /dev/zero > "$folder/filler" 2> /dev/null
            errors=$(timeout 60 "$draw" -T "$format" -o "$folder/run.$format" "$transcript" 2>&1)
            status=$?
            expected="scc-draw: cannot write $folder/run.$format: No space left on device"
            if [ "$status" != 1 ] || [ "$errors" != "$expected" ]; then
                echo "$format on a full file system: exit status $status, and said: $errors"
                failed=1
            fi
            if [ "$(ls -A "$folder")" != filler ]; then
                echo "$format on a full file system: left behind:" $(ls -A "$folder")
                failed=1
            fi
            rm -f "$folder/filler"
        done
        exit $failed' sh "$folder" "$draw" "$transcript" || failed=1
else
    echo "a full file system is not tried: a private mount namespace (unshare -m) is not allowed here"
fi
exit $failed
