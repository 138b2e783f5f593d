#include "composed_layout.h"

#include "cgraph_text.h"
#include "graph_ids.h"
#include "layout_budget.h"
#include "picture_parts.h"
#include "ranking.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Points round a box's inside, as dot leaves round a cluster's.
constexpr double boxMargin = 8;
// Points kept clear round each box in the map: an edge between boxes runs in it from its vertex's
// side of the box to where the map's route leaves the box, or from where it comes in, and so
// passes no other box on the way.
constexpr double moat = 8;
// The radius, in points, of the turns an edge between boxes takes in a moat.
constexpr double cornerRadius = 6;
// A box joined to many others has its edges staggered over a rank for each
// boxesPerStaggeredRank of them, up to mostRanks.
constexpr int boxesPerStaggeredRank = 12;
constexpr int mostRanks = 8;
// Past this many boxes the map is not staggered: the chains of its longer edges take dot's
// passes over the map about twice as long, on a map many times wider than high either way.
constexpr int mostStaggeredBoxes = 5000;
// A map of this many boxes or more is laid out with less of dot's effort.
constexpr int largeMapBoxes = 400;
constexpr double pointsPerInch = 72;
// dot draws a box's inside in ranks, as it draws the whole picture, up to a small tangle and a
// hundred or so vertices: past them its time grows fast, and a long cycle becomes a column of
// them. A force-directed engine draws a larger box as a square: neato for a few hundred
// vertices, sfdp, which is quicker and rougher, for more (docs/layout-times.md).
constexpr long long rankedTangle = 4000;
constexpr long long rankedVertices = 120;
constexpr long long neatoVertices = 300;
// The room, in points, that a force-directed engine keeps round each vertex: gaps for the edges
// to bow through between the vertices they would pass over (docs/layout-times.md has how many
// are left over a vertex at each room).
constexpr const char* forceSeparation = "+40";
// The room between a box's label and the vertices of a box drawn by force, in points.
constexpr double labelGap = 6;
// An arrowhead's length at arrowsize 1, in points, as Graphviz draws it.
constexpr double arrowLength = 10;

// What the picture's own layout settings are, for each layout of a part of it to keep. dot's
// newer ranking stays out: this Graphviz takes newrank of any value for it, and crashes with it
// on the parts, whose ways in and out and ranks it would set aside anyway.
const char* const layoutSettings[] = {"rankdir", "ranksep",    "nodesep",    "nslimit", "nslimit1",
                                      "mclimit", "remincross", "searchsize", "splines", "ordering"};

pointf operator+(pointf a, pointf b) { return {a.x + b.x, a.y + b.y}; }
pointf operator-(pointf a, pointf b) { return {a.x - b.x, a.y - b.y}; }
pointf operator*(double k, pointf a) { return {k * a.x, k * a.y}; }
double along(pointf p, pointf direction) { return p.x * direction.x + p.y * direction.y; }
pointf centreOf(boxf box) { return 0.5 * (box.LL + box.UR); }
double distanceBetween(pointf a, pointf b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The direction across the ranks to `rankDirection`, pointing right or up.
pointf acrossOf(pointf rankDirection) {
    return {std::abs(rankDirection.y), std::abs(rankDirection.x)};
}

// The point at `depth` along the ranks and `offset` across them.
pointf pointAt(double depth, double offset, pointf rankDirection) {
    return depth * rankDirection + offset * acrossOf(rankDirection);
}

// A box's side where edges from other boxes come in (near) and where edges to them leave (far),
// as distances along the ranks.
double nearSideOf(boxf box, pointf rankDirection) {
    return std::min(along(box.LL, rankDirection), along(box.UR, rankDirection));
}
double farSideOf(boxf box, pointf rankDirection) {
    return std::max(along(box.LL, rankDirection), along(box.UR, rankDirection));
}

// The direction, in Graphviz's coordinates (y grows upwards), in which ranks follow each other.
pointf rankDirectionOf(Agraph_t* picture) {
    const char* const rankdir = agget(picture, text("rankdir"));
    const std::string direction = rankdir == nullptr ? "" : rankdir;
    if (direction == "LR")
        return {1, 0};
    if (direction == "RL")
        return {-1, 0};
    if (direction == "BT")
        return {0, 1};
    return {0, -1};
}

// Every attribute of kind `kind` that `from` in `source` has, set on `to` in `target`; an HTML-like
// label stays one.
void copyAttributes(Agraph_t* source, void* from, Agraph_t* target, void* to, int kind) {
    for (Agsym_t* symbol = agnxtattr(source, kind, nullptr); symbol != nullptr;
         symbol = agnxtattr(source, kind, symbol)) {
        char* const value = agxget(from, symbol);
        if (value == nullptr || *value == '\0')
            continue;
        Agsym_t* own = agattr(target, kind, symbol->name, nullptr);
        if (own == nullptr)
            own = agattr(target, kind, symbol->name, text(""));
        if (aghtmlstr(value)) {
            char* const html = agstrdup_html(target, value);
            agxset(to, own, html);
            agstrfree(target, html);
        } else {
            agxset(to, own, value);
        }
    }
}

void copyLayoutSettings(Agraph_t* picture, Agraph_t* part) {
    for (const char* name : layoutSettings) {
        const char* const value = agget(picture, text(name));
        if (value != nullptr && *value != '\0')
            set(part, name, value);
    }
}

// The boxes among `graph`'s subgraphs, at any depth below the groups that hold them.
void collectBoxes(Agraph_t* graph, std::vector<Agraph_t*>& boxes) {
    for (Agraph_t* sub = agfstsubg(graph); sub != nullptr; sub = agnxtsubg(sub)) {
        if (isBox(sub))
            boxes.push_back(sub);
        else
            collectBoxes(sub, boxes);
    }
}

// A spline as Graphviz keeps an edge's: 3n+1 control points, and the tips of its arrows.
struct Route {
    std::vector<pointf> points;
    std::optional<pointf> startTip;
    std::optional<pointf> endTip;
};

// The route a layout gave `edge`, in the coordinates of that layout.
Route routeOf(Agedge_t* edge) {
    Route route;
    if (ED_spl(edge) == nullptr || ED_spl(edge)->size == 0)
        return route;
    const bezier& spline = ED_spl(edge)->list[0];
    route.points.assign(spline.list, spline.list + spline.size);
    if (spline.sflag != 0)
        route.startTip = spline.sp;
    if (spline.eflag != 0)
        route.endTip = spline.ep;
    return route;
}

Route moved(Route route, pointf offset) {
    for (pointf& point : route.points)
        point = point + offset;
    if (route.startTip)
        route.startTip = *route.startTip + offset;
    if (route.endTip)
        route.endTip = *route.endTip + offset;
    return route;
}

void lineTo(Route& route, pointf to) {
    const pointf from = route.points.back();
    route.points.insert(route.points.end(),
                        {from + (1.0 / 3) * (to - from), from + (2.0 / 3) * (to - from), to});
}

pointf towards(pointf from, pointf to, double distance) {
    const double length = distanceBetween(from, to);
    return length == 0 ? from : from + (distance / length) * (to - from);
}

// `route` carried on in straight pieces through each of `points`, its turns rounded.
void extendStraight(Route& route, std::initializer_list<pointf> points) {
    const std::vector<pointf> way(points);
    for (std::size_t i = 0; i < way.size(); ++i) {
        const pointf corner = way[i];
        if (i + 1 == way.size()) {
            lineTo(route, corner);
            continue;
        }
        const pointf from = route.points.back();
        const pointf next = way[i + 1];
        const double radius = std::min(
            {cornerRadius, distanceBetween(from, corner) / 2, distanceBetween(corner, next) / 2});
        const pointf before = towards(corner, from, radius);
        const pointf after = towards(corner, next, radius);
        lineTo(route, before);
        // The quadratic curve about the corner, as a cubic.
        route.points.insert(route.points.end(), {before + (2.0 / 3) * (corner - before),
                                                 after + (2.0 / 3) * (corner - after), after});
    }
}

std::string pointText(pointf point) {
    char text[64];
    (void)std::snprintf(text, sizeof text, "%.2f,%.2f", point.x, point.y);
    return text;
}

std::string posOf(const Route& route) {
    std::string pos;
    if (route.startTip)
        pos += "s," + pointText(*route.startTip) + " ";
    if (route.endTip)
        pos += "e," + pointText(*route.endTip) + " ";
    for (const pointf& point : route.points)
        pos += pointText(point) + " ";
    if (!pos.empty())
        pos.pop_back();
    return pos;
}

std::string bbOf(boxf box) { return pointText(box.LL) + "," + pointText(box.UR); }

// The edges that join two boxes, and the vertices they leave and enter by: each such vertex gets
// a route of its own to its box's side, which all its edges out of the box (or into it) share.
struct Crossings {
    std::unordered_map<Agnode_t*, int> boxOf;
    std::vector<Agedge_t*> edges;
    std::unordered_map<Agnode_t*, Agedge_t*> leaving;   // by vertex, one of its edges out
    std::unordered_map<Agnode_t*, Agedge_t*> entering;  // by vertex, one of its edges in
};

Crossings crossingsOf(Agraph_t* picture, const std::vector<Agraph_t*>& boxes) {
    Crossings crossings;
    for (std::size_t b = 0; b < boxes.size(); ++b)
        for (Agnode_t* node = agfstnode(boxes[b]); node != nullptr;
             node = agnxtnode(boxes[b], node))
            crossings.boxOf[node] = static_cast<int>(b);
    for (Agnode_t* node = agfstnode(picture); node != nullptr; node = agnxtnode(picture, node)) {
        for (Agedge_t* edge = agfstout(picture, node); edge != nullptr;
             edge = agnxtout(picture, edge)) {
            const auto from = crossings.boxOf.find(agtail(edge));
            const auto to = crossings.boxOf.find(aghead(edge));
            if (from == crossings.boxOf.end() || to == crossings.boxOf.end() ||
                from->second == to->second)
                continue;
            crossings.edges.push_back(edge);
            crossings.leaving.emplace(agtail(edge), edge);
            crossings.entering.emplace(aghead(edge), edge);
        }
    }
    return crossings;
}

// The vertices of a box that edges leave it by, or enter it by, each with one of those edges.
using Ways = std::vector<std::pair<Agnode_t*, Agedge_t*>>;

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

// What a box's inside was copied into a layout as.
struct InsideCopy {
    std::vector<std::pair<Agnode_t*, Agnode_t*>> nodes;  // the picture's, and its copy
    std::vector<std::pair<Agedge_t*, Agedge_t*>> edges;
    Ways exits;  // a vertex, and its stub's edge
    Ways entries;
};

// The box's nodes, the edges between them and the subgraphs that hold them, copied into
// `inside`; its label, and the subgraph that ranks it, only where `withLabel`.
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
    for (Agraph_t* sub = agfstsubg(box); withLabel && sub != nullptr; sub = agnxtsubg(sub)) {
        Agraph_t* const copy = agsubg(inside, agnameof(sub), 1);
        copyAttributes(picture, sub, inside, copy, AGRAPH);
        for (Agnode_t* node = agfstnode(sub); node != nullptr; node = agnxtnode(sub, node))
            agsubnode(copy, copies[node], 1);
    }
    for (const auto& [node, copy] : copied.nodes) {
        for (Agedge_t* edge = agfstout(picture, node); edge != nullptr;
             edge = agnxtout(picture, edge)) {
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

void include(boxf& bounds, pointf point) {
    bounds = {{std::min(bounds.LL.x, point.x), std::min(bounds.LL.y, point.y)},
              {std::max(bounds.UR.x, point.x), std::max(bounds.UR.y, point.y)}};
}

// A box's inside as its layout placed it, bounded by its own nodes and routes alone.
BoxInside laidOutInside(const InsideCopy& copied) {
    BoxInside laidOut;
    laidOut.bounds = {{HUGE_VAL, HUGE_VAL}, {-HUGE_VAL, -HUGE_VAL}};
    const auto includeRoute = [&](const Route& route) {
        for (const pointf& point : route.points)
            include(laidOut.bounds, point);
    };
    for (const auto& [node, copy] : copied.nodes) {
        const pointf centre = ND_coord(copy);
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

// Lays the inside of `box` out with dot, alone, with a point on its first rank for each vertex
// entered from another box and one on its last for each vertex left for another.
std::optional<BoxInside> layOutRanked(GVC_t* context, Agraph_t* picture, Agraph_t* box,
                                      const Crossings& crossings) {
    const InsideLayout layout = openInsideLayout(picture);
    const InsideCopy copied = copyInside(picture, box, crossings, layout);
    if (gvLayout(context, layout.graph.get(), "dot") != 0)
        return std::nullopt;
    BoxInside inside = laidOutInside(copied);
    gvFreeLayout(context, layout.graph.get());
    return inside;
}

// The size of `node` as Graphviz measures it, in points.
std::optional<pointf> sizeOf(GVC_t* context, Agraph_t* picture, Agnode_t* node) {
    const std::unique_ptr<Agraph_t, decltype(&agclose)> graph(openDirectedGraph("alone"), &agclose);
    Agnode_t* const copy = agnode(graph.get(), agnameof(node), 1);
    copyAttributes(picture, node, graph.get(), copy, AGNODE);
    if (gvLayout(context, graph.get(), "dot") != 0)
        return std::nullopt;
    const pointf size{ND_width(copy) * pointsPerInch, ND_height(copy) * pointsPerInch};
    gvFreeLayout(context, graph.get());
    return size;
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

// A straight edge from `from` to `to`.
Route straightRoute(pointf from, pointf to) {
    Route route{{from}, {}, {}};
    lineTo(route, to);
    return route;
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

// The vertices and label of a box drawn by force, filed by the square of the plane each stands
// in, so that what a point of an edge falls on is found among a few.
class Obstacles {
public:
    explicit Obstacles(const BoxInside& laidOut) : inside(laidOut) {
        for (const auto& [node, half] : inside.halves)
            if (!isBoxLabel(node))
                cell = std::max(cell, 2 * half.x);
        for (const auto& [node, centre] : inside.centres) {
            if (isBoxLabel(node))
                label = {centre - inside.halves.at(node), centre + inside.halves.at(node)};
            else
                cells[keyOf(std::floor(centre.x / cell), std::floor(centre.y / cell))].push_back(
                    node);
        }
    }

    // Whether `point` falls on the label or on a vertex other than `tail` and `head`.
    bool isStruck(pointf point, Agnode_t* tail, Agnode_t* head) const {
        if (label && point.x >= label->LL.x && point.x <= label->UR.x && point.y >= label->LL.y &&
            point.y <= label->UR.y)
            return true;
        const double column = std::floor(point.x / cell), row = std::floor(point.y / cell);
        for (int across = -1; across <= 1; ++across) {
            for (int down = -1; down <= 1; ++down) {
                const auto found = cells.find(keyOf(column + across, row + down));
                if (found == cells.end())
                    continue;
                for (Agnode_t* vertex : found->second)
                    if (vertex != tail && vertex != head &&
                        distanceBetween(point, inside.centres.at(vertex)) <
                            inside.halves.at(vertex).x)
                        return true;
            }
        }
        return false;
    }

    // Points are taken along a route this far apart, near enough to fall on any vertex it crosses.
    double sampleSpacing() const { return cell / 4; }

private:
    static long long keyOf(double column, double row) {
        return static_cast<long long>(column) * 4000037LL + static_cast<long long>(row);
    }

    const BoxInside& inside;
    double cell = 1;
    std::optional<boxf> label;
    std::unordered_map<long long, std::vector<Agnode_t*>> cells;
};

pointf pointOnCubic(const std::vector<pointf>& p, std::size_t k, double t) {
    const double u = 1 - t;
    return u * u * u * p[k] + 3 * u * u * t * p[k + 1] + 3 * u * t * t * p[k + 2] +
           t * t * t * p[k + 3];
}

// Whether a point along `route` falls on the label or on a vertex other than its ends.
bool isStruck(const Route& route, const Obstacles& obstacles, Agnode_t* tail, Agnode_t* head) {
    for (std::size_t k = 0; k + 3 < route.points.size(); k += 3) {
        const double length = distanceBetween(route.points[k], route.points[k + 3]);
        const int samples = 2 + static_cast<int>(length / obstacles.sampleSpacing());
        for (int step = 0; step <= samples; ++step)
            if (obstacles.isStruck(pointOnCubic(route.points, k, double(step) / samples), tail,
                                   head))
                return true;
    }
    return false;
}

// A straight route bowed to one side, `depth` points at the most, its last third still along
// the straight line, so that an arrowhead at its end points the way it goes.
Route bowed(const Route& straight, double depth) {
    const pointf from = straight.points.front();
    const pointf to = straight.points.back();
    const double length = distanceBetween(from, to);
    if (length == 0)
        return straight;
    const pointf normal{(from.y - to.y) / length, (to.x - from.x) / length};
    // A cubic whose first control point stands h off the line bows out by 4h/9 at the most.
    const double pull = depth * 9 / 4;
    Route route = straight;
    route.points = {from, from + (1.0 / 3) * (to - from) + pull * normal,
                    from + (2.0 / 3) * (to - from), to};
    return route;
}

// `route` as it stands where it falls on nothing, or bowed round what it falls on, a vertex's
// width further to one side or the other at each try; false where every try falls on something.
bool routeAround(Route& route, const Obstacles& obstacles, Agnode_t* tail, Agnode_t* head) {
    constexpr int tries = 8;
    if (!isStruck(route, obstacles, tail, head))
        return true;
    for (int k = 1; k <= tries; ++k) {
        for (const double side : {1.0, -1.0}) {
            const Route tried = bowed(route, side * k * 2 * obstacles.sampleSpacing());
            if (!isStruck(tried, obstacles, tail, head)) {
                route = tried;
                return true;
            }
        }
    }
    return false;
}

// Bows each straight edge and way in or out of a box drawn by force round the vertices it would
// pass over; returns how many still pass over one.
int routeAroundVertices(BoxInside& inside) {
    const Obstacles obstacles(inside);
    int strikes = 0;
    const auto bowAround = [&](Route& route, Agnode_t* tail, Agnode_t* head) {
        strikes += !routeAround(route, obstacles, tail, head);
        for (const pointf& point : route.points)
            include(inside.bounds, point);
    };
    for (auto& [edge, route] : inside.routes)
        bowAround(route, agtail(edge), aghead(edge));
    for (auto* ways : {&inside.exits, &inside.entries})
        for (auto& [vertex, route] : *ways)
            bowAround(route, vertex, vertex);
    return strikes;
}

// Lays the inside of `box` out with the force-directed `engine`, its vertices apart and its
// edges straight, or bowed round the vertices in their way; its label goes in a strip on the
// side edges come in by, and each vertex that edges leave or enter by gets a way to the box's
// side.
std::optional<BoxInside> layOutByForce(GVC_t* context, Agraph_t* picture, Agraph_t* box,
                                       const Crossings& crossings, const char* engine,
                                       pointf rankDirection) {
    const std::unique_ptr<Agraph_t, decltype(&agclose)> graph(openDirectedGraph("inside"),
                                                              &agclose);
    set(graph.get(), "overlap", "false");
    set(graph.get(), "splines", "false");
    set(graph.get(), "sep", forceSeparation);
    const InsideCopy copied = copyNodesAndEdges(picture, box, graph.get(), false);
    if (gvLayout(context, graph.get(), engine) != 0)
        return std::nullopt;
    BoxInside inside = laidOutInside(copied);
    gvFreeLayout(context, graph.get());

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
        placeLabel(node, *size, inside, entering, rankDirection);
    }
    addStraightStubs(leaving, entering, inside, rankDirection);
    inside.strikes = routeAroundVertices(inside);
    return inside;
}

// Lays the inside of `box` out alone: by dot where that is quick, by force past it.
std::optional<BoxInside> layOutInside(GVC_t* context, Agraph_t* picture, Agraph_t* box,
                                      const Crossings& crossings, pointf rankDirection) {
    const BoxTangle tangle = tangleOf(picture, box);
    if (tangle.tangle() <= rankedTangle && tangle.vertices <= rankedVertices)
        return layOutRanked(context, picture, box, crossings);
    return layOutByForce(context, picture, box, crossings,
                         tangle.vertices <= neatoVertices ? "neato" : "sfdp", rankDirection);
}

// The boxes laid out as the nodes of a DAG, each of its inside's size and margin, with one edge
// for each pair of boxes that edges of the picture join; the picture's nodes outside every box
// (its key) are laid out beside them.
struct Map {
    boxf bounds;
    std::vector<boxf> boxes;
    std::unordered_map<Agnode_t*, pointf> others;
    std::map<std::pair<int, int>, Route> routes;
};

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

    if (gvLayout(context, map, "dot") != 0)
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
    gvFreeLayout(context, map);
    return laidOut;
}

// An edge from a vertex of one box to a vertex of another: its tail's way out to its box's side,
// along the moat to where the map's route between the two boxes starts, that route, along the
// head box's moat to its vertex's side, and the head's way in.
Route crossingRoute(const Route& exit, const Route& mapRoute, const Route& entry, boxf from,
                    boxf to, pointf rankDirection) {
    if (exit.points.empty() || entry.points.empty() || mapRoute.points.empty())
        return {};
    const pointf across = acrossOf(rankDirection);
    const double pastTail = farSideOf(from, rankDirection) + moat / 2;
    const double beforeHead = nearSideOf(to, rankDirection) - moat / 2;
    const pointf leave = exit.points.back();
    const pointf arrive = entry.points.front();
    const pointf mapStart = mapRoute.points.front();
    const pointf mapEnd = mapRoute.points.back();
    Route route = exit;
    extendStraight(route, {pointAt(pastTail, along(leave, across), rankDirection),
                           pointAt(pastTail, along(mapStart, across), rankDirection), mapStart});
    route.points.insert(route.points.end(), mapRoute.points.begin() + 1, mapRoute.points.end());
    extendStraight(route, {pointAt(beforeHead, along(mapEnd, across), rankDirection),
                           pointAt(beforeHead, along(arrive, across), rankDirection), arrive});
    route.points.insert(route.points.end(), entry.points.begin() + 1, entry.points.end());
    route.endTip = entry.endTip;
    return route;
}

// Says how many edges of boxes drawn by force still pass over a vertex that is not theirs, or
// their box's label, and where.
void reportStrikes(const std::vector<Agraph_t*>& boxes, const std::vector<BoxInside>& insides,
                   std::vector<std::string>& notices) {
    int strikes = 0;
    std::string where;
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        if (insides[b].strikes == 0)
            continue;
        strikes += insides[b].strikes;
        const std::string name = agnameof(boxes[b]);
        where += (where.empty() ? "" : ", ") + name.substr(name.find('_') + 1);
    }
    if (strikes > 0)
        notices.push_back(std::to_string(strikes) +
                          " edges of the densest components pass over a vertex that is not "
                          "theirs, in component" +
                          (where.find(',') == std::string::npos ? " " : "s ") + where);
}

// Moves each box's inside to its place in the map; returns by how much each box was moved.
std::vector<pointf> placeBoxes(const std::vector<Agraph_t*>& boxes,
                               const std::vector<BoxInside>& insides, const Map& map,
                               std::unordered_map<Agnode_t*, pointf>& centres) {
    std::vector<pointf> offsets;
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        offsets.push_back(centreOf(map.boxes[b]) - centreOf(insides[b].bounds));
        set(boxes[b], "bb", bbOf(map.boxes[b]));
        for (const auto& [node, centre] : insides[b].centres)
            centres[node] = centre + offsets[b];
        for (const auto& [edge, route] : insides[b].routes)
            set(edge, "pos", posOf(moved(route, offsets[b])));
    }
    return offsets;
}

void routeCrossings(const Crossings& crossings, const std::vector<BoxInside>& insides,
                    const std::vector<pointf>& offsets, const Map& map, pointf rankDirection) {
    for (Agedge_t* edge : crossings.edges) {
        const int from = crossings.boxOf.at(agtail(edge));
        const int to = crossings.boxOf.at(aghead(edge));
        const Route route = crossingRoute(
            moved(insides[from].exits.at(agtail(edge)), offsets[from]), map.routes.at({from, to}),
            moved(insides[to].entries.at(aghead(edge)), offsets[to]), map.boxes[from],
            map.boxes[to], rankDirection);
        set(edge, "pos", posOf(route));
    }
}

// A straight line for every edge that no layout routed: the unseen ties of labels to roots.
void routeTheRest(Agraph_t* picture, const std::unordered_map<Agnode_t*, pointf>& centres) {
    for (Agnode_t* node = agfstnode(picture); node != nullptr; node = agnxtnode(picture, node))
        for (Agedge_t* edge = agfstout(picture, node); edge != nullptr;
             edge = agnxtout(picture, edge))
            if (agget(edge, text("pos")) == nullptr || *agget(edge, text("pos")) == '\0')
                set(edge, "pos",
                    posOf(straightRoute(centres.at(agtail(edge)), centres.at(aghead(edge)))));
}

}  // namespace

bool composeLayout(GVC_t* context, Agraph_t* picture, std::vector<std::string>& notices) {
    std::vector<Agraph_t*> boxes;
    collectBoxes(picture, boxes);
    const Crossings crossings = crossingsOf(picture, boxes);
    const pointf rankDirection = rankDirectionOf(picture);
    std::vector<BoxInside> insides;
    for (Agraph_t* cluster : boxes) {
        std::optional<BoxInside> inside =
            layOutInside(context, picture, cluster, crossings, rankDirection);
        if (!inside)
            return false;
        insides.push_back(std::move(*inside));
    }
    reportStrikes(boxes, insides, notices);
    const std::optional<Map> map = layOutMap(context, picture, insides, crossings);
    if (!map)
        return false;

    std::unordered_map<Agnode_t*, pointf> centres = map->others;
    const std::vector<pointf> offsets = placeBoxes(boxes, insides, *map, centres);
    for (const auto& [node, centre] : centres)
        set(node, "pos", pointText(centre));
    routeCrossings(crossings, insides, offsets, *map, rankDirection);
    routeTheRest(picture, centres);
    set(picture, "bb", bbOf(map->bounds));
    return true;
}
