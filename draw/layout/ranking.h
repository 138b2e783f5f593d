// Ranks for the nodes of a graph without cycles, as dot's ranking gives them: each edge at least
// its least length, and the lengths of all the edges together the least they can be.
#pragma once

#include <vector>

struct RankedEdge {
    int tail;
    int head;
    int minlen;  // the least length of the edge, in ranks
};

// The ranks of nodes 0 to `nodeCount` - 1, found by network simplex (Gansner, Koutsofios, North
// and Vo, "A technique for drawing directed graphs", 1993), each part that no edge joins to the
// rest ranked alone, with its least rank 0. The edges must form no cycle.
std::vector<int> tightestRanks(int nodeCount, const std::vector<RankedEdge>& edges);
