// The picture's boxes, and the edges that cross from one box into another.
#pragma once

#include <graphviz/cgraph.h>

#include <unordered_map>
#include <utility>
#include <vector>

namespace composed {

// The edges that join two boxes, and the vertices they leave and enter by: each such vertex gets
// a route of its own to its box's side, which all its edges out of the box (or into it) share.
struct Crossings {
    std::unordered_map<Agnode_t*, int> boxOf;
    std::vector<Agedge_t*> edges;
    std::unordered_map<Agnode_t*, Agedge_t*> leaving;   // by vertex, one of its edges out
    std::unordered_map<Agnode_t*, Agedge_t*> entering;  // by vertex, one of its edges in
};

// The vertices of a box that edges leave it by, or enter it by, each with one of those edges.
using Ways = std::vector<std::pair<Agnode_t*, Agedge_t*>>;

// The boxes among `graph`'s subgraphs, at any depth below the groups that hold them.
void collectBoxes(Agraph_t* graph, std::vector<Agraph_t*>& boxes);
// The edges of `picture` from a vertex of one of `boxes` to a vertex of another.
Crossings crossingsOf(Agraph_t* picture, const std::vector<Agraph_t*>& boxes);

}  // namespace composed
