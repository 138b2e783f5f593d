// A box's inside, copied into a graph of its own and laid out there alone, in the coordinates of
// that layout.
#pragma once

#include <graphviz/gvc.h>

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "layout/composed/crossings.h"
#include "layout/composed/route.h"

namespace composed {

// A box's inside as laid out, in the coordinates of its layout.
struct BoxInside {
    boxf bounds;
    std::unordered_map<Agnode_t*, pointf> centres;  // by the picture's node
    std::unordered_map<Agedge_t*, Route> routes;    // by the picture's edge inside the box
    std::unordered_map<Agnode_t*, Route> exits;     // by vertex: to the box's last rank
    std::unordered_map<Agnode_t*, Route> entries;   // by vertex: from the box's first rank
    std::unordered_map<Agnode_t*, pointf> halves;   // by the picture's node: half its size
    int strikes = 0;  // edges drawn over a vertex that is not one of their ends
};

// What a box's inside was copied into a layout as.
struct InsideCopy {
    std::vector<std::pair<Agnode_t*, Agnode_t*>> nodes;  // the picture's, and its copy
    std::vector<std::pair<Agedge_t*, Agedge_t*>> edges;
    Ways exits;  // a vertex, and its stub's edge
    Ways entries;
};

// The box's nodes, the edges between them and the subgraphs that hold them, copied into
// `inside`; its label, and the subgraph that ranks it, only where `withLabel`.
InsideCopy copyNodesAndEdges(Agraph_t* picture, Agraph_t* box, Agraph_t* inside, bool withLabel);
// A box's inside as its layout placed it, bounded by its own nodes and routes alone.
BoxInside laidOutInside(const InsideCopy& copied);
// `copied` as `engine` lays `graph`, which holds it, out, the layout freed once it is read; none
// where the layout failed.
std::optional<BoxInside> insideLaidOutBy(GVC_t* context, Agraph_t* graph, const char* engine,
                                         const InsideCopy& copied);

}  // namespace composed
