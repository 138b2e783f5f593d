#include "layout/composed/map.h"

#include "layout/composed/copied_attributes.h"
#include "layout/composed/geometry.h"
#include "layout/laid_out.h"
#include "layout/ranking.h"
#include "picture/cgraph_text.h"
#include "picture/graph_ids.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace composed {

namespace {

// A box joined to many others has its edges staggered over a rank for each
// boxesPerStaggeredRank of them, up to mostRanks.
constexpr int boxesPerStaggeredRank = 12;
constexpr int mostRanks = 8;
// Past this many boxes the map is not staggered: the chains of its longer edges take dot's
// passes over the map about twice as long, on a map many times wider than high either way.
constexpr int mostStaggeredBoxes = 5000;
// A map of this many boxes or more is laid out with less of dot's effort.
constexpr int largeMapBoxes = 400;

// The ranks that a map edge spans at the least, as dot reads its minlen.
int minimumLengthOf(Agedge_t* edge) {
    return static_cast<int>(std::strtol(agget(edge, text("minlen")), nullptr, 10));
}

// The edges of a box joined to many others made one to a few ranks long in turn, as Graphviz's
// unflatten staggers leaves: a box joined to a hundred others would have them all side by side
// in the rank next to it, and the map as wide as all of them.
void staggerManyJoined(Agraph_t* map, int boxes) {
    agattr(map, AGEDGE, text("minlen"), text("1"));
    if (boxes > mostStaggeredBoxes)
        return;
    for (Agnode_t* node = agfstnode(map); node != nullptr; node = agnxtnode(map, node)) {
        const int ranks = std::min(agdegree(map, node, 1, 1) / boxesPerStaggeredRank, mostRanks);
        int turn = 0;
        for (Agedge_t* edge = agfstedge(map, node); ranks > 1 && edge != nullptr;
             edge = agnxtedge(map, edge, node)) {
            const int length = std::max(1 + turn++ % ranks, minimumLengthOf(edge));
            set(edge, "minlen", std::to_string(length));
        }
    }
}

// Ranks the boxes joined to others as dot would, and hands each rank to dot as a set of boxes of
// one rank: this Graphviz's own ranking takes a time that grows with the square of the map's
// edges, and past a few thousand edges more than the rest of the layout (docs/layout-times.md).
// Lone boxes stay out of the sets, to be packed apart.
void rankJoinedBoxes(Agraph_t* map, const std::vector<Agnode_t*>& boxes) {
    std::unordered_map<Agnode_t*, int> indexOf;
    for (std::size_t b = 0; b < boxes.size(); ++b)
        indexOf[boxes[b]] = static_cast<int>(b);
    std::vector<RankedEdge> edges;
    for (Agnode_t* box : boxes)
        for (Agedge_t* edge = agfstout(map, box); edge != nullptr; edge = agnxtout(map, edge))
            edges.push_back({indexOf.at(box), indexOf.at(aghead(edge)), minimumLengthOf(edge)});
    const std::vector<int> ranks = tightestRanks(static_cast<int>(boxes.size()), edges);
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        if (agdegree(map, boxes[b], 1, 1) == 0)
            continue;
        Agraph_t* const rank = agsubg(map, text("rank_" + std::to_string(ranks[b])), 1);
        set(rank, "rank", "same");
        agsubnode(rank, boxes[b], 1);
    }
}

// A map of many boxes laid out with a twentieth of dot's passes at its crossings, unless the user
// set their number, and a tenth at placing its boxes: its edges are long, and dot's full effort
// on it takes several times as long (docs/layout-times.md).
void quickenLargeMap(Agraph_t* picture, Agraph_t* map, int boxes) {
    if (boxes < largeMapBoxes)
        return;
    const char* const mclimit = agget(picture, text("mclimit"));
    if (mclimit == nullptr || *mclimit == '\0')
        set(map, "mclimit", "0.05");
    set(map, "nslimit", "0.1");
}

}  // namespace

std::optional<Map> layOutMap(GVC_t* context, Agraph_t* picture,
                             const std::vector<BoxInside>& insides, const Crossings& crossings) {
    const std::unique_ptr<Agraph_t, decltype(&agclose)> graph(openDirectedGraph("map"), &agclose);
    Agraph_t* const map = graph.get();
    copyLayoutSettings(picture, map);
    quickenLargeMap(picture, map, static_cast<int>(insides.size()));
    // The parts of the map that no edge joins, its lone boxes above all, in rows and columns
    // rather than all in one rank.
    set(map, "pack", "true");
    set(map, "packmode", "array");
    std::vector<Agnode_t*> nodes;
    for (std::size_t b = 0; b < insides.size(); ++b) {
        Agnode_t* const node = agnode(map, text("box_" + std::to_string(b)), 1);
        const boxf bounds = insides[b].bounds;
        set(node, "shape", "box");
        set(node, "fixedsize", "true");
        set(node, "label", "");
        set(node, "width",
            std::to_string((bounds.UR.x - bounds.LL.x + 2 * (boxMargin + moat)) / pointsPerInch));
        set(node, "height",
            std::to_string((bounds.UR.y - bounds.LL.y + 2 * (boxMargin + moat)) / pointsPerInch));
        nodes.push_back(node);
    }
    std::unordered_map<Agnode_t*, Agnode_t*> others;
    for (Agnode_t* node = agfstnode(picture); node != nullptr; node = agnxtnode(picture, node)) {
        if (crossings.boxOf.count(node) != 0)
            continue;
        Agnode_t* const copy = agnode(map, agnameof(node), 1);
        copyAttributes(picture, node, map, copy, AGNODE);
        others[node] = copy;
    }
    std::map<std::pair<int, int>, Agedge_t*> joins;
    for (Agedge_t* edge : crossings.edges) {
        const std::pair<int, int> pair{crossings.boxOf.at(agtail(edge)),
                                       crossings.boxOf.at(aghead(edge))};
        if (joins.count(pair) == 0)
            joins[pair] = agedge(map, nodes[pair.first], nodes[pair.second], nullptr, 1);
    }
    // Each route ends on its box's outline, where the edges that follow it turn into the moat.
    agattr(map, AGEDGE, text("arrowhead"), text("none"));
    staggerManyJoined(map, static_cast<int>(insides.size()));
    rankJoinedBoxes(map, nodes);

    const LaidOut layout(context, map, "dot");
    if (!layout)
        return std::nullopt;
    Map laidOut;
    laidOut.bounds = GD_bb(map);
    for (Agnode_t* node : nodes) {
        const pointf half{ND_width(node) * pointsPerInch / 2, ND_height(node) * pointsPerInch / 2};
        const pointf inner = half - pointf{moat, moat};
        laidOut.boxes.push_back({ND_coord(node) - inner, ND_coord(node) + inner});
    }
    for (const auto& [node, copy] : others)
        laidOut.others[node] = ND_coord(copy);
    for (const auto& [pair, edge] : joins)
        laidOut.routes[pair] = routeOf(edge);
    return laidOut;
}

}  // namespace composed
