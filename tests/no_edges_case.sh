#!/bin/sh
# Writes a whole-run case for N vertices and no edges, as run_case.sh reads it: CASE.in and the
# transcript CASE.out. Without edges every vertex is its own component: the first pass stacks
# 0 to N-1 in turn, the second pops them from N-1 down, and vertex v gets component N-1-v.
# Usage: no_edges_case.sh N CASE
set -eu
count=$1
case_path=$2
printf '%s\n-1 -1\n' "$count" > "$case_path.in"
awk -v n="$count" 'BEGIN {
    printf "Directed Graphs - Strongly Connnected Components (Solution) \n"
    printf " How many nodes do you want in your graph(ex: 10)? "
    printf "NOTE: All vertex IDs must be from zero to %d (inclusive)\n", n - 1
    print "Enter pairs of ids, or any negative pair of values when done entering pairs"
    printf "\nEnter 2 vertex IDs (an edge pair), each between 0 and %d ", n - 1
    print "(separated by a space, then return): "
    print "Ready to perform topological sort"
    print "\nSCC Constructor: Creating reverse graph..."
    print "\nSCC Constructor: Compare to original graph..."
    for (v = 0; v < n; v++) printf "dfsSCC() pushing %d onto stack\n", v
    print "\nSCC Constructor Running DFS on ORIGINAL graph, in reverse-post order from REVERSE graph...: "
    for (v = n - 1; v >= 0; v--) printf "constructor phase 2:  getting reading to call dfs on vid = %d\n", v
    print "\nSTRONGLY CONNECTED COMPONENTS: "
    printf "This graph has %d separate components, (each one is numbered, and is strongly-connected).\n", n
    print "Components are listed below per vertex as (vertex id : strongly-connected-component id)"
    print "-----------------------------------------------------------------------"
    for (v = 0; v < n; v++) printf "%d : %d\n", v, n - 1 - v
}' > "$case_path.out"
