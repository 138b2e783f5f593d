#include "layout/composed/ranked_inside.h"

#include "layout/composed/copied_attributes.h"
#include "picture/cgraph_text.h"
#include "picture/graph_ids.h"
#include "picture/picture_parts.h"

#include <memory>
#include <string>

namespace composed {

namespace {

// A graph for dot to lay a box's inside out in, with the picture's layout settings, and the ranks
// that hold the points where edges enter and leave the box.
struct InsideLayout {
    std::unique_ptr<Agraph_t, decltype(&agclose)> graph;
    Agraph_t* firstRank;
    Agraph_t* lastRank;
};

InsideLayout openInsideLayout(Agraph_t* picture) {
    InsideLayout layout{{openDirectedGraph("inside"), &agclose}, nullptr, nullptr};
    Agraph_t* const inside = layout.graph.get();
    copyLayoutSettings(picture, inside);
    layout.firstRank = agsubg(inside, text("entries"), 1);
    set(layout.firstRank, "rank", "source");
    layout.lastRank = agsubg(inside, text("exits"), 1);
    set(layout.lastRank, "rank", "sink");
    return layout;
}

// A point with no size where a vertex's edges leave or enter its box, joined to the vertex by an
// edge with the look of one of those edges, which dot routes inside the box.
Agedge_t* addStub(Agraph_t* picture, const InsideLayout& layout, Agnode_t* vertex, Agedge_t* like,
                  bool isExit) {
    Agraph_t* const inside = layout.graph.get();
    Agnode_t* const node =
        agnode(inside, text((isExit ? "exit_" : "entry_") + std::string(agnameof(vertex))), 1);
    agsubnode(isExit ? layout.lastRank : layout.firstRank, node, 1);
    set(node, "shape", "point");
    set(node, "width", "0.01");
    set(node, "label", "");
    Agnode_t* const copy = agnode(inside, agnameof(vertex), 0);
    Agedge_t* const edge =
        isExit ? agedge(inside, copy, node, nullptr, 1) : agedge(inside, node, copy, nullptr, 1);
    copyAttributes(picture, like, inside, edge, AGEDGE);
    set(edge, isExit ? "arrowhead" : "arrowtail", "none");
    set(edge, "minlen", "1");
    return edge;
}

// Whether one of the box's own subgraphs puts `node` in a rank.
bool isRanked(Agraph_t* box, Agnode_t* node) {
    for (Agraph_t* sub = agfstsubg(box); sub != nullptr; sub = agnxtsubg(sub))
        if (agsubnode(sub, node, 0) != nullptr)
            return true;
    return false;
}

// The box's inside copied for dot, with a stub for each vertex that edges leave or enter by.
InsideCopy copyInside(Agraph_t* picture, Agraph_t* box, const Crossings& crossings,
                      const InsideLayout& layout) {
    InsideCopy copied = copyNodesAndEdges(picture, box, layout.graph.get(), true);
    for (const auto& [node, copy] : copied.nodes) {
        if (const auto out = crossings.leaving.find(node); out != crossings.leaving.end())
            copied.exits.emplace_back(node, addStub(picture, layout, node, out->second, true));
        if (const auto in = crossings.entering.find(node); in != crossings.entering.end())
            copied.entries.emplace_back(node, addStub(picture, layout, node, in->second, false));
    }
    // The label among the points where edges come in, rather than in a rank of its own below
    // them that the edges coming in would push it aside in.
    if (!copied.entries.empty())
        for (const auto& [node, copy] : copied.nodes)
            if (isBoxLabel(node) && !isRanked(box, node))
                agsubnode(layout.firstRank, copy, 1);
    return copied;
}

}  // namespace

std::optional<BoxInside> layOutRanked(GVC_t* context, Agraph_t* picture, Agraph_t* box,
                                      const Crossings& crossings) {
    const InsideLayout layout = openInsideLayout(picture);
    const InsideCopy copied = copyInside(picture, box, crossings, layout);
    return insideLaidOutBy(context, layout.graph.get(), "dot", copied);
}

}  // namespace composed
