#!/bin/sh
# A full file system under -o, in every format: one line, exit status 1, and nothing left beside
# the target. The file system is a small tmpfs mounted in a private mount namespace
# (unshare -m), which nothing outside the test sees; skipped (77) where that is not allowed.
# Usage: full_file_system.sh SCC_DRAW TRANSCRIPT
set -u
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
if ! unshare -m true 2> /dev/null; then
    echo "skipped: a private mount namespace (unshare -m) is not allowed here"
    exit 77
fi
unshare -m sh -c '
    folder=$1 draw=$2 transcript=$3
    mount -t tmpfs -o size=16k tmpfs "$folder" || exit 77
    failed=0
    for format in dot svg png pdf; do
        head -c 1048576 /dev/zero > "$folder/filler" 2> /dev/null
        errors=$(timeout 60 "$draw" -T "$format" -o "$folder/run.$format" "$transcript" 2>&1)
        status=$?
        expected="scc-draw: cannot write $folder/run.$format: No space left on device"
        if [ "$status" != 1 ] || [ "$errors" != "$expected" ]; then
            echo "$format: exit status $status, and said: $errors"
            failed=1
        fi
        if [ "$(ls -A "$folder")" != filler ]; then
            echo "$format: left behind:" $(ls -A "$folder")
            failed=1
        fi
        rm -f "$folder/filler"
    done
    exit $failed' sh "$folder" "$1" "$2"
