// The map's routes between boxes, drawn by the program through the places that dot keeps for each
// long edge in the ranks it spans: dot's own routing of them took as long as the rest of its
// layout of a large map (docs/layout-times.md).
#pragma once

#include <graphviz/gvc.h>

#include <map>
#include <utility>

#include "layout/composed/route.h"

namespace composed {

// The route of each edge of `joins` in `map`, laid out by dot with no routes of its own: from
// its tail's far side to its head's near side, straight along the ranks through each rank it
// spans at the place that dot kept for it there, and curving between the ranks, where nothing
// stands. A route leaves its tail's side and comes into its head's where a line from the box's
// centre to its next place would.
std::map<std::pair<int, int>, Route> routesThroughRanks(
    Agraph_t* map, const std::map<std::pair<int, int>, Agedge_t*>& joins, pointf rankDirection);

}  // namespace composed
