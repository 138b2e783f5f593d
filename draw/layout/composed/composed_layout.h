// A picture laid out piece by piece, for pictures too large for one dot layout to be quick: each
// box's inside is laid out alone, the map of the boxes is laid out with each box a node of its
// own size, and every edge between two boxes is routed along the map's edge that joins them.
// dot's cost grows with the crossings it weighs across the whole graph at once; here each of its
// layouts sees one box, or the boxes alone.
#pragma once

#include <graphviz/gvc.h>

#include <string>
#include <vector>

// Gives every node, edge and box of `picture` its place (pos and bb), as Graphviz's nop2 engine
// takes them as they stand. `picture` holds its boxes as subgraphs named cluster_*, with the
// user's attributes already set. The densest boxes are drawn by force, their edges straight or
// bowed round the vertices in their way, and `notices` gets how many still pass over one.
// False where a layout failed.
bool composeLayout(GVC_t* context, Agraph_t* picture, std::vector<std::string>& notices);
