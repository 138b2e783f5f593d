// The map's routes between boxes, drawn by the program through the places kept for each long
// join in the ranks it spans: dot's own routing of them took as long as the rest of its layout
// of a large map (docs/layout-times.md).
#pragma once

#include <graphviz/gvc.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "layout/composed/route.h"

namespace composed {

// The least that a route keeps clear of the boxes beside it in a rank, where their gap allows:
// the half width that dot gives an edge's place, and that the program gives its own.
constexpr double placeClearance = 10;

// The map laid out in its ranks: in each rank, from the first, its boxes and the places kept in
// it for the joins that span it, in order across, each where it stands in the picture.
struct RankedMap {
    struct Standing {
        boxf outline;  // a place's has no size
        bool isPlace;
    };
    // Where a box or a place stands: its rank, and its order in the rank.
    struct Spot {
        std::size_t rank;
        std::size_t order;
    };
    // A join's tail and head, and its places from its tail on, one in each rank between.
    struct Path {
        Spot tail;
        Spot head;
        std::vector<Spot> places;
    };
    std::vector<std::vector<Standing>> ranks;
    std::vector<std::optional<Spot>> boxes;  // none for a box joined to no other
    std::map<std::pair<int, int>, Path> paths;

    const Standing& at(Spot spot) const { return ranks[spot.rank][spot.order]; }
};

// The ranks of `map` as dot laid it out, with the node of each box in `nodes` and an edge for
// each of `joins`, and no routes of its own.
RankedMap ranksOfDot(Agraph_t* map, const std::vector<Agnode_t*>& nodes,
                     const std::map<std::pair<int, int>, Agedge_t*>& joins, pointf rankDirection);

// The route of each join of `map`: from its tail's far side to its head's near side, straight
// along the ranks through each rank it spans at the place kept for it there, and curving between
// the ranks, where nothing stands. A route leaves its tail's side and comes into its head's where
// a line from the box's centre to its next place would.
std::map<std::pair<int, int>, Route> routesThroughRanks(const RankedMap& map, pointf rankDirection);

}  // namespace composed
