#include "layout/layout_budget.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "picture/picture_parts.h"

namespace {

// Adds to `size` the boxes among `graph`'s subgraphs, at any depth, with their vertices and the
// edges that close cycles inside them. `root` holds the edges.
void addBoxes(Agraph_t* root, Agraph_t* graph, LayoutSize& size) {
    for (Agraph_t* sub = agfstsubg(graph); sub != nullptr; sub = agnxtsubg(sub)) {
        if (isBox(sub)) {
            const BoxTangle box = tangleOf(root, sub);
            ++size.boxes;
            size.cycleEdges += box.cycleEdges;
            size.tangle += box.tangle();
        }
        addBoxes(root, sub, size);
    }
}

// Where a composed layout's time crosses about 2 seconds, and a minute: its boxes are laid out
// side by side, the densest by force, a large one the longest, and a map of many boxes is
// ordered and placed by the program, in a time that grows with the boxes a little faster than
// their number (docs/layout-times.md).
LayoutEffort composedEffortOf(LayoutSize size) {
    constexpr int slowBoxes = 9000, slowNodesAndEdges = 6000;
    constexpr int tooManyBoxes = 20000, tooMuchWork = 200000;
    if (size.boxes > tooManyBoxes || size.nodesAndEdges > tooMuchWork)
        return LayoutEffort::tooLarge;
    if (size.boxes > slowBoxes || size.nodesAndEdges > slowNodesAndEdges)
        return LayoutEffort::slow;
    return LayoutEffort::quick;
}

}  // namespace

BoxTangle tangleOf(Agraph_t* root, Agraph_t* cluster) {
    BoxTangle tangle;
    // Each pair of vertices joined inside the box, once: a pair joined both ways crosses
    // nothing, as a long path walked there and back shows.
    std::vector<std::pair<IDTYPE, IDTYPE>> joined;
    for (Agnode_t* node = agfstnode(cluster); node != nullptr; node = agnxtnode(cluster, node)) {
        if (isProgramsNote(node))
            continue;
        ++tangle.vertices;
        for (Agedge_t* edge = agfstout(root, node); edge != nullptr; edge = agnxtout(root, edge)) {
            if (agsubnode(cluster, aghead(edge), 0) == nullptr)
                continue;
            const IDTYPE from = AGSEQ(node);
            const IDTYPE to = AGSEQ(aghead(edge));
            joined.emplace_back(std::min(from, to), std::max(from, to));
        }
    }
    std::sort(joined.begin(), joined.end());
    const auto pairs = std::unique(joined.begin(), joined.end()) - joined.begin();
    // The pairs beyond the fewest that could join the box's vertices.
    tangle.cycleEdges = std::max(0LL, static_cast<long long>(pairs) - (tangle.vertices - 1));
    return tangle;
}

LayoutSize layoutSizeOf(Agraph_t* graph) {
    int notesAndTheirEdges = 0;
    for (Agnode_t* node = agfstnode(graph); node != nullptr; node = agnxtnode(graph, node))
        if (isProgramsNote(node))
            notesAndTheirEdges += 1 + agdegree(graph, node, 0, 1);
    LayoutSize size;
    size.nodesAndEdges = agnnodes(graph) + agnedges(graph) - notesAndTheirEdges;
    addBoxes(graph, graph, size);
    return size;
}

// Where dot's time crosses about 2 seconds, and a minute, on the machines this is built on
// (docs/layout-times.md has the measurements and the commands that give them). dot's work is
// its nodes and edges and, weighing as much as nine of them each, its boxes; a box dense with
// edges costs it most, by its tangle. A layout at any bound takes under a minute.
LayoutEffort effortOf(LayoutSize size, LayoutKind kind) {
    if (kind == LayoutKind::composed)
        return composedEffortOf(size);
    constexpr int slowBoxes = 550, slowNodesAndEdges = 5000;
    constexpr long long slowTangle = 20000;
    constexpr int tooManyBoxes = 1200, boxWeight = 9, tooMuchWork = 16000;
    constexpr long long tooTangled = 120000;
    if (size.boxes > tooManyBoxes || size.nodesAndEdges + boxWeight * size.boxes > tooMuchWork ||
        size.tangle > tooTangled)
        return LayoutEffort::tooLarge;
    if (size.boxes > slowBoxes || size.nodesAndEdges > slowNodesAndEdges ||
        size.tangle > slowTangle)
        return LayoutEffort::slow;
    return LayoutEffort::quick;
}

void quickenSlowLayout(Agraph_t* graph) {
    // 0.4 to 0.8 times the time at 200 to 1,400 vertices (docs/layout-times.md).
    agsafeset(graph, const_cast<char*>("mclimit"), const_cast<char*>("0.1"), const_cast<char*>(""));
}
