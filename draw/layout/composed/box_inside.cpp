/*
 * Copies a box's nodes and edges into a separate graph, then reads the finished layout of that
 * graph back in terms of the picture. The pairs in InsideCopy join the two halves: copying records
 * each original beside its copy, and reading takes positions from the copy but keys them by the
 * original. Copying leaves the exits and entries empty, so a caller that wants them adds them
 * before the layout is read.
 */
#include "layout/composed/box_inside.h"

#include "layout/composed/copied_attributes.h"
#include "layout/composed/geometry.h"
#include "layout/laid_out.h"
#include "picture/picture_parts.h"

#include <cmath>

namespace composed {

InsideCopy copyNodesAndEdges(Agraph_t* picture, Agraph_t* box, Agraph_t* inside, bool withLabel) {
    InsideCopy copied;
    std::unordered_map<Agnode_t*, Agnode_t*> copies;
    for (Agnode_t* node = agfstnode(box); node != nullptr; node = agnxtnode(box, node)) {
        if (!withLabel && isBoxLabel(node))
            continue;
        Agnode_t* const copy = agnode(inside, agnameof(node), 1);
        copyAttributes(picture, node, inside, copy, AGNODE);
        copies[node] = copy;
        copied.nodes.emplace_back(node, copy);
    }
    // With the label kept no node was skipped above, so each lookup in `copies` finds a copy.
    for (Agraph_t* sub = agfstsubg(box); withLabel && sub != nullptr; sub = agnxtsubg(sub)) {
        Agraph_t* const copy = agsubg(inside, agnameof(sub), 1);
        copyAttributes(picture, sub, inside, copy, AGRAPH);
        for (Agnode_t* node = agfstnode(sub); node != nullptr; node = agnxtnode(sub, node))
            agsubnode(copy, copies[node], 1);
    }
    for (const auto& [node, copy] : copied.nodes) {
        for (Agedge_t* edge = agfstout(picture, node); edge != nullptr;
             edge = agnxtout(picture, edge)) {
            // Out-edges come from the whole picture, so an edge to another box, or to a skipped
            // label, is dropped here.
            const auto head = copies.find(aghead(edge));
            if (head == copies.end())
                continue;
            Agedge_t* const edgeCopy = agedge(inside, copy, head->second, nullptr, 1);
            copyAttributes(picture, edge, inside, edgeCopy, AGEDGE);
            copied.edges.emplace_back(edge, edgeCopy);
        }
    }
    return copied;
}

namespace {

// Where a layout put a node, to a hundredth of a point, as the picture writes it: a force-directed
// engine places the same nodes a little apart in their last digits from one run to the next, and
// the routes found among them would follow those digits.
pointf placeOf(Agnode_t* node) {
    // A coordinate of 12.34567 becomes 12.35.
    constexpr double hundredths = 100;
    return {std::round(ND_coord(node).x * hundredths) / hundredths,
            std::round(ND_coord(node).y * hundredths) / hundredths};
}

}  // namespace

BoxInside laidOutInside(const InsideCopy& copied) {
    BoxInside laidOut;
    // Inside out, so that the first point included sets both corners; with nothing copied the
    // bounds stay infinite.
    laidOut.bounds = {{HUGE_VAL, HUGE_VAL}, {-HUGE_VAL, -HUGE_VAL}};
    const auto includeRoute = [&](const Route& route) {
        for (const pointf& point : route.points)
            include(laidOut.bounds, point);
    };
    for (const auto& [node, copy] : copied.nodes) {
        const pointf centre = placeOf(copy);
        // Sizes are in inches but coordinates in points: a node 0.75 inches wide has a half width
        // of 27.
        const pointf half{ND_width(copy) * pointsPerInch / 2, ND_height(copy) * pointsPerInch / 2};
        laidOut.centres[node] = centre;
        laidOut.halves[node] = half;
        include(laidOut.bounds, centre - half);
        include(laidOut.bounds, centre + half);
    }
    for (const auto& [edge, copy] : copied.edges)
        includeRoute(laidOut.routes[edge] = routeOf(copy));
    for (const auto& [vertex, stub] : copied.exits)
        includeRoute(laidOut.exits[vertex] = routeOf(stub));
    for (const auto& [vertex, stub] : copied.entries)
        includeRoute(laidOut.entries[vertex] = routeOf(stub));
    return laidOut;
}

std::optional<BoxInside> insideLaidOutBy(GVC_t* context, Agraph_t* graph, const char* engine,
                                         const InsideCopy& copied) {
    const LaidOut layout(context, graph, engine);
    if (!layout)
        return std::nullopt;
    // The result is built before `layout` is destroyed, while the copies still hold their
    // coordinates.
    return laidOutInside(copied);
}

}  // namespace composed
