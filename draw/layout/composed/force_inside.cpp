#include "layout/composed/force_inside.h"

#include "layout/composed/copied_attributes.h"
#include "layout/composed/geometry.h"
#include "layout/composed/obstacles.h"
#include "layout/laid_out.h"
#include "picture/cgraph_text.h"
#include "picture/graph_ids.h"
#include "picture/picture_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace composed {

namespace {

// The room, in points, that a force-directed engine keeps round each vertex: gaps for the edges
// to bow through between the vertices they would pass over (docs/layout-times.md has how many
// are left over a vertex at each room).
constexpr const char* forceSeparation = "+40";
// The engine moves overlapping vertices apart in passes, each by less than the one before: in a
// box of thousands of vertices the passes past the first twenty move none by more than a few
// points, and take twice as long as those twenty. Where vertices still overlap after them, the
// box is laid out again with as many passes as the engine takes (docs/layout-times.md).
constexpr const char* fewOverlapPasses = "prism20";
constexpr const char* allOverlapPasses = "false";
// sfdp sums the pull of far vertices in its quicker way: the largest box of a 10,000-vertex run
// is laid out in two thirds of the time, about as large (docs/layout-times.md). neato has no such
// sums, and takes no notice.
constexpr const char* farForces = "fast";
// The room between a box's label and the vertices of a box drawn by force, in points.
constexpr double labelGap = 6;
// An arrowhead's length at arrowsize 1, in points, as Graphviz draws it.
constexpr double arrowLength = 10;

// Whether two of the vertices that `inside` holds stand on each other. Each is filed by the
// square of the plane it stands in, a square as wide as the widest vertex, and tried against those
// of its own square and the squares round it.
bool hasOverlappingVertices(const BoxInside& inside) {
    double widest = 1;
    for (const auto& [node, half] : inside.halves)
        widest = std::max(widest, 2 * half.x);
    const auto squareOf = [&](pointf centre) {
        return std::pair<long long, long long>(
            static_cast<long long>(std::floor(centre.x / widest)),
            static_cast<long long>(std::floor(centre.y / widest)));
    };
    std::map<std::pair<long long, long long>, std::vector<Agnode_t*>> squares;
    for (const auto& [node, centre] : inside.centres)
        squares[squareOf(centre)].push_back(node);
    for (const auto& [node, centre] : inside.centres) {
        const auto [column, row] = squareOf(centre);
        for (long long across = -1; across <= 1; ++across) {
            for (long long down = -1; down <= 1; ++down) {
                const auto found = squares.find({column + across, row + down});
                if (found == squares.end())
                    continue;
                for (Agnode_t* other : found->second)
                    if (other != node && distanceBetween(centre, inside.centres.at(other)) <
                                             inside.halves.at(node).x + inside.halves.at(other).x)
                        return true;
            }
        }
    }
    return false;
}

// `copied`, held in `graph`, as `engine` lays it out, its vertices moved apart by few passes, or
// by all of them where few leave two on each other.
std::optional<BoxInside> laidOutApart(GVC_t* context, Agraph_t* graph, const char* engine,
                                      const InsideCopy& copied) {
    set(graph, "overlap", fewOverlapPasses);
    std::optional<BoxInside> inside = insideLaidOutBy(context, graph, engine, copied);
    if (!inside || !hasOverlappingVertices(*inside))
        return inside;
    set(graph, "overlap", allOverlapPasses);
    return insideLaidOutBy(context, graph, engine, copied);
}

// The size of `node` as Graphviz measures it, in points.
std::optional<pointf> sizeOf(GVC_t* context, Agraph_t* picture, Agnode_t* node) {
    const std::unique_ptr<Agraph_t, decltype(&agclose)> graph(openDirectedGraph("alone"), &agclose);
    Agnode_t* const copy = agnode(graph.get(), agnameof(node), 1);
    copyAttributes(picture, node, graph.get(), copy, AGNODE);
    const LaidOut laidOut(context, graph.get(), "dot");
    if (!laidOut)
        return std::nullopt;
    return pointf{ND_width(copy) * pointsPerInch, ND_height(copy) * pointsPerInch};
}

// Where across the ranks a label of `width` stands nearest to `wanted` without standing in the
// way of an edge coming into the box: those come straight in to their vertices, across the strip
// that holds the label.
double clearOffset(double wanted, double width, const BoxInside& inside, const Ways& entering,
                   pointf rankDirection) {
    constexpr double clearance = 4;
    std::vector<std::pair<double, double>> blocked;
    for (const auto& [vertex, edge] : entering) {
        const double offset = along(inside.centres.at(vertex), acrossOf(rankDirection));
        const double reach = inside.halves.at(vertex).x + clearance + width / 2;
        blocked.emplace_back(offset - reach, offset + reach);
    }
    std::vector<double> candidates{wanted};
    for (const auto& [low, high] : blocked) {
        candidates.push_back(low);
        candidates.push_back(high);
    }
    const auto isClear = [&](double offset) {
        return std::none_of(blocked.begin(), blocked.end(),
                            [&](const auto& b) { return offset > b.first && offset < b.second; });
    };
    double best = HUGE_VAL;
    for (double candidate : candidates)
        if (isClear(candidate) && std::abs(candidate - wanted) < std::abs(best - wanted))
            best = candidate;
    return best;
}

// The box's label in a strip of its own on the side edges come in by, above its search's root
// where no incoming edge passes.
void placeLabel(Agnode_t* label, pointf size, BoxInside& inside, const Ways& entering,
                pointf rankDirection) {
    const pointf across = acrossOf(rankDirection);
    const pointf extent{std::abs(along(size, across)), std::abs(along(size, {across.y, across.x}))};
    Agedge_t* const tie = agfstout(agraphof(label), label);
    const double wanted = tie != nullptr && inside.centres.count(aghead(tie)) != 0
                              ? along(inside.centres.at(aghead(tie)), across)
                              : along(centreOf(inside.bounds), across);
    const double offset = clearOffset(wanted, extent.x, inside, entering, rankDirection);
    const double depth = nearSideOf(inside.bounds, rankDirection) - labelGap - extent.y / 2;
    const pointf centre = pointAt(depth, offset, rankDirection);
    inside.centres[label] = centre;
    inside.halves[label] = 0.5 * size;
    include(inside.bounds, centre - 0.5 * size);
    include(inside.bounds, centre + 0.5 * size);
}

double arrowSizeOf(Agedge_t* edge) {
    const char* const size = agget(edge, text("arrowsize"));
    return size == nullptr || *size == '\0' ? 1 : std::strtod(size, nullptr);
}

// A straight way from each vertex that edges leave the box by to the box's far side, and from its
// near side to each vertex they enter by, ending at an arrowhead.
void addStraightStubs(const Ways& leaving, const Ways& entering, BoxInside& inside,
                      pointf rankDirection) {
    const double near = nearSideOf(inside.bounds, rankDirection);
    const double far = farSideOf(inside.bounds, rankDirection);
    const pointf across = acrossOf(rankDirection);
    for (const auto& [vertex, edge] : leaving) {
        const pointf centre = inside.centres.at(vertex);
        const pointf start = centre + inside.halves.at(vertex).x * rankDirection;
        inside.exits[vertex] =
            straightRoute(start, pointAt(far, along(centre, across), rankDirection));
    }
    for (const auto& [vertex, edge] : entering) {
        const pointf centre = inside.centres.at(vertex);
        const pointf tip = centre - inside.halves.at(vertex).x * rankDirection;
        const pointf end = tip - arrowLength * arrowSizeOf(edge) * rankDirection;
        const double depth = std::min(near, along(end, rankDirection));
        Route route = straightRoute(pointAt(depth, along(centre, across), rankDirection), end);
        route.endTip = tip;
        include(inside.bounds, route.points.front());
        inside.entries[vertex] = route;
    }
}

}  // namespace

std::optional<BoxInside> layOutByForce(GVC_t* context, Agraph_t* picture, Agraph_t* box,
                                       const Crossings& crossings, const char* engine,
                                       pointf rankDirection) {
    const std::unique_ptr<Agraph_t, decltype(&agclose)> graph(openDirectedGraph("inside"),
                                                              &agclose);
    set(graph.get(), "splines", "false");
    set(graph.get(), "quadtree", farForces);
    set(graph.get(), "sep", forceSeparation);
    const InsideCopy copied = copyNodesAndEdges(picture, box, graph.get(), false);
    std::optional<BoxInside> inside = laidOutApart(context, graph.get(), engine, copied);
    if (!inside)
        return std::nullopt;

    Ways leaving, entering;
    for (const auto& [node, copy] : copied.nodes) {
        if (const auto out = crossings.leaving.find(node); out != crossings.leaving.end())
            leaving.emplace_back(node, out->second);
        if (const auto in = crossings.entering.find(node); in != crossings.entering.end())
            entering.emplace_back(node, in->second);
    }
    for (Agnode_t* node = agfstnode(box); node != nullptr; node = agnxtnode(box, node)) {
        if (!isBoxLabel(node))
            continue;
        const std::optional<pointf> size = sizeOf(context, picture, node);
        if (!size)
            return std::nullopt;
        placeLabel(node, *size, *inside, entering, rankDirection);
    }
    addStraightStubs(leaving, entering, *inside, rankDirection);
    inside->strikes = routeAroundVertices(*inside);
    return inside;
}

}  // namespace composed
