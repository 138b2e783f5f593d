// The map of the boxes: each box a node of its inside's size, with an edge for each pair of boxes
// that edges of the picture join, laid out in ranks by dot or, on a large map, by the program.
#pragma once

#include <graphviz/gvc.h>

#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "layout/composed/box_inside.h"
#include "layout/composed/crossings.h"
#include "layout/composed/route.h"

namespace composed {

// Points round a box's inside, as dot leaves round a cluster's.
constexpr double boxMargin = 8;
// Points kept clear round each box in the map, at the least: an edge between boxes runs in it
// from its vertex's side of the box to where the map's route leaves the box, or from where it
// comes in, and so passes no other box on the way.
constexpr double moat = 8;
// The points apart that edges between boxes run side by side, in a moat or along a map route. A
// box's moat is wide enough for all the edges that leave it, or all that enter it, a lane apart.
constexpr double laneGap = 3;

// The boxes laid out as the nodes of a DAG, each of its inside's size and margin, with one edge
// for each pair of boxes that edges of the picture join; the picture's nodes outside every box
// (its key) are laid out beside them.
struct Map {
    boxf bounds;
    std::vector<boxf> boxes;
    std::vector<double> moats;  // each box's, on its sides along the ranks
    std::unordered_map<Agnode_t*, pointf> others;
    std::map<std::pair<int, int>, Route> routes;
};

// Each box's rank in the map, -1 for a box that no edge joins to another. The ranks depend on the
// boxes' joins alone, and not on their insides.
std::vector<int> mapRanks(const Crossings& crossings, std::size_t boxes);

// The boxes of `insides` laid out as the map, in the `ranks` found beside them or, where none
// were, in ranks found here, and the picture's nodes outside every box beside them; none where
// dot failed.
std::optional<Map> layOutMap(GVC_t* context, Agraph_t* picture,
                             const std::vector<BoxInside>& insides, const Crossings& crossings,
                             const std::optional<std::vector<int>>& ranks);

}  // namespace composed
