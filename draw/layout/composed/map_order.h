// The map's ranks ordered and placed by the program, where a map is too wide for dot to order
// it in time: dot sorts each rank by comparing its nodes pair by pair, in a time that grows with
// the square of the rank's width, and on a map of thousands of boxes that took longer than the
// rest of the layout (docs/layout-times.md).
#pragma once

#include <graphviz/gvc.h>

#include <utility>
#include <vector>

#include "layout/composed/map_routes.h"

namespace composed {

// The points kept between neighbours in a rank, and between one rank and the next.
struct Spacing {
    double nodeGap;
    double rankGap;
};

// A box of the map: its rank, -1 where no join reaches it, and its size in the picture.
struct BoxInRank {
    int rank;
    pointf size;
};

// The boxes in their ranks, with a place for each of `joins` (its tail's box and its head's) in
// every rank that it spans: each rank ordered to cross the joins little, by the mean order of
// each one's neighbours, and each placed across near its neighbours, in order and apart.
RankedMap orderedRanks(const std::vector<BoxInRank>& boxes,
                       const std::vector<std::pair<int, int>>& joins, Spacing spacing,
                       pointf rankDirection);

}  // namespace composed
