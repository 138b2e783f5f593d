/*
 * Finds the boxes, then numbers each vertex by its box and picks out the edges whose ends have
 * different numbers. The numbers are positions in `boxes`, so that vector must keep its order
 * while they are used.
 */
#include "layout/composed/crossings.h"

#include "picture/picture_parts.h"

namespace composed {

void collectBoxes(Agraph_t* graph, std::vector<Agraph_t*>& boxes) {
    for (Agraph_t* sub = agfstsubg(graph); sub != nullptr; sub = agnxtsubg(sub)) {
        // The search stops at a box: one nested inside it is not listed, and its vertices count as
        // the outer box's.
        if (isBox(sub))
            boxes.push_back(sub);
        else
            collectBoxes(sub, boxes);
    }
}

Crossings crossingsOf(Agraph_t* picture, const std::vector<Agraph_t*>& boxes) {
    Crossings crossings;
    for (std::size_t b = 0; b < boxes.size(); ++b)
        for (Agnode_t* node = agfstnode(boxes[b]); node != nullptr;
             node = agnxtnode(boxes[b], node))
            crossings.boxOf[node] = static_cast<int>(b);
    for (Agnode_t* node = agfstnode(picture); node != nullptr; node = agnxtnode(picture, node)) {
        // Going by out-edges alone meets each edge once, at its tail.
        for (Agedge_t* edge = agfstout(picture, node); edge != nullptr;
             edge = agnxtout(picture, edge)) {
            const auto from = crossings.boxOf.find(agtail(edge));
            const auto to = crossings.boxOf.find(aghead(edge));
            if (from == crossings.boxOf.end() || to == crossings.boxOf.end() ||
                from->second == to->second)
                continue;
            crossings.edges.push_back(edge);
            // emplace keeps the first edge: a vertex with edges into boxes 1 and 2 adds two to
            // `edges`, but one here.
            crossings.leaving.emplace(agtail(edge), edge);
            crossings.entering.emplace(aghead(edge), edge);
        }
    }
    return crossings;
}

}  // namespace composed
