#include "layout/composed/map.h"

#include "layout/composed/copied_attributes.h"
#include "layout/composed/geometry.h"
#include "layout/composed/map_order.h"
#include "layout/composed/map_routes.h"
#include "layout/laid_out.h"
#include "layout/ranking.h"
#include "picture/cgraph_text.h"
#include "picture/graph_ids.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace composed {

namespace {

// A box joined to many others has its edges staggered over a rank for each
// boxesPerStaggeredRank of them, up to mostRanks.
constexpr int boxesPerStaggeredRank = 12;
constexpr int mostRanks = 8;
// Past this many boxes the map is not staggered: the chains of its longer edges take dot's
// passes over the map about twice as long, on a map many times wider than high either way.
constexpr int mostStaggeredBoxes = 5000;
// A map of this many boxes or more has its ranks ordered and placed by the program, or, where the
// user chose how dot should lay it out, is laid out with less of dot's effort: its placing passes
// a tenth of its boxes, and no more than mostPlacingPasses, as each pass looks through the map.
constexpr std::size_t largeMapBoxes = 400;
constexpr double mostPlacingPasses = 80;
// The boxes that no edge joins to another stand in rows beside the ranked part of the map, this
// many points apart, as dot keeps its nodes apart, in the rows' width that brings the whole map
// nearest a window's aspect, wider than high. The widths tried grow by a step at a time.
constexpr double loneBoxGap = 18;
constexpr double windowAspect = 1.6;
constexpr double rowWidthStep = 1.1;
// dot's gaps between neighbours in a rank and between ranks, in inches, unless the user set them,
// and the least it takes.
constexpr double defaultNodeSepInches = 0.25;
constexpr double defaultRankSepInches = 0.5;
constexpr double leastSetInches = 0.02;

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

// The pairs of boxes that edges of the picture join, each once.
std::map<std::pair<int, int>, Agedge_t*> joinsOf(const Crossings& crossings) {
    std::map<std::pair<int, int>, Agedge_t*> joins;
    for (Agedge_t* edge : crossings.edges)
        joins[{crossings.boxOf.at(agtail(edge)), crossings.boxOf.at(aghead(edge))}] = nullptr;
    return joins;
}

// A node for each of the `boxes` that `joins` joins to another, in the boxes' order, and an edge
// for each join, staggered where a box has many: the map as its joins alone make it, which is all
// that its ranks depend on. Returns each box's node, none for a box joined to no other.
std::vector<Agnode_t*> addJoinedBoxes(Agraph_t* map,
                                      std::map<std::pair<int, int>, Agedge_t*>& joins,
                                      std::size_t boxes) {
    std::vector<bool> isJoined(boxes, false);
    for (const auto& [pair, edge] : joins) {
        isJoined[static_cast<std::size_t>(pair.first)] = true;
        isJoined[static_cast<std::size_t>(pair.second)] = true;
    }
    std::vector<Agnode_t*> nodes(boxes, nullptr);
    for (std::size_t b = 0; b < boxes; ++b)
        if (isJoined[b])
            nodes[b] = agnode(map, text("box_" + std::to_string(b)), 1);
    for (auto& [pair, edge] : joins)
        edge = agedge(map, nodes[static_cast<std::size_t>(pair.first)],
                      nodes[static_cast<std::size_t>(pair.second)], nullptr, 1);
    // Each route ends on its box's outline, where the edges that follow it turn into the moat.
    agattr(map, AGEDGE, text("arrowhead"), text("none"));
    staggerManyJoined(map, static_cast<int>(boxes));
    return nodes;
}

// Each box's rank as dot would give it, -1 for a box joined to no other: this Graphviz's own
// ranking takes a time that grows with the square of the map's edges, and past a few thousand
// edges more than the rest of the layout (docs/layout-times.md).
std::vector<int> ranksOf(Agraph_t* map, const std::vector<Agnode_t*>& nodes) {
    std::vector<std::size_t> joined;
    std::unordered_map<Agnode_t*, int> indexOf;
    for (std::size_t b = 0; b < nodes.size(); ++b) {
        if (nodes[b] == nullptr)
            continue;
        indexOf[nodes[b]] = static_cast<int>(joined.size());
        joined.push_back(b);
    }
    std::vector<RankedEdge> edges;
    for (const std::size_t b : joined)
        for (Agedge_t* edge = agfstout(map, nodes[b]); edge != nullptr; edge = agnxtout(map, edge))
            edges.push_back(
                {indexOf.at(nodes[b]), indexOf.at(aghead(edge)), minimumLengthOf(edge)});
    const std::vector<int> ranked = tightestRanks(static_cast<int>(joined.size()), edges);
    std::vector<int> ranks(nodes.size(), -1);
    for (std::size_t j = 0; j < joined.size(); ++j)
        ranks[joined[j]] = ranked[j];
    return ranks;
}

// Hands each rank to dot as a set of boxes of one rank.
void placeInRanks(Agraph_t* map, const std::vector<Agnode_t*>& nodes,
                  const std::vector<int>& ranks) {
    for (std::size_t b = 0; b < nodes.size(); ++b) {
        if (nodes[b] == nullptr)
            continue;
        Agraph_t* const rank = agsubg(map, text("rank_" + std::to_string(ranks[b])), 1);
        set(rank, "rank", "same");
        agsubnode(rank, nodes[b], 1);
    }
}

// A map of many boxes laid out with a twentieth of dot's passes at its crossings, unless the user
// set their number, and few at placing its boxes: its edges are long, and dot's full effort on it
// takes several times as long (docs/layout-times.md).
void quickenLargeMap(Agraph_t* picture, Agraph_t* map, std::size_t boxes) {
    if (boxes < largeMapBoxes)
        return;
    const char* const mclimit = agget(picture, text("mclimit"));
    if (mclimit == nullptr || *mclimit == '\0')
        set(map, "mclimit", "0.05");
    set(map, "nslimit",
        std::to_string(std::min(0.1, mostPlacingPasses / static_cast<double>(boxes))));
}

// Each box's moat: a lane for each of the edges that leave it, or of those that enter it, with
// a lane's room to spare.
std::vector<double> moatsOf(std::size_t boxes, const Crossings& crossings) {
    std::vector<int> leaving(boxes, 0);
    std::vector<int> entering(boxes, 0);
    for (Agedge_t* edge : crossings.edges) {
        ++leaving[static_cast<std::size_t>(crossings.boxOf.at(agtail(edge)))];
        ++entering[static_cast<std::size_t>(crossings.boxOf.at(aghead(edge)))];
    }
    std::vector<double> moats;
    for (std::size_t b = 0; b < boxes; ++b)
        moats.push_back(std::max(moat, (std::max(leaving[b], entering[b]) + 1) * laneGap));
    return moats;
}

// A box's moat on its sides across the ranks and on its sides along them, where its edges to
// other boxes run: in x and y.
pointf moatAround(double boxMoat, pointf rankDirection) {
    const pointf across = acrossOf(rankDirection);
    return moat * across + boxMoat * pointf{across.y, across.x};
}

// A box's node in the map: its inside, its margin and its moat on every side.
pointf nodeSizeOf(const BoxInside& inside, pointf boxMoat) {
    const pointf around = 2 * (pointf{boxMargin, boxMargin} + boxMoat);
    return {inside.bounds.UR.x - inside.bounds.LL.x + around.x,
            inside.bounds.UR.y - inside.bounds.LL.y + around.y};
}

// Where lone boxes of `sizes` stand, in order, in rows of `rowWidth` from `corner`, their top left,
// down and to the right; and the box that holds them.
struct Rows {
    std::vector<pointf> centres;
    boxf bounds;
};
Rows rowsOf(const std::vector<pointf>& sizes, pointf corner, double rowWidth) {
    Rows rows{{}, {corner, corner}};
    double x = corner.x;
    double top = corner.y;
    double rowHeight = 0;
    for (const pointf size : sizes) {
        if (x > corner.x && x + size.x > corner.x + rowWidth) {
            top -= rowHeight + loneBoxGap;
            x = corner.x;
            rowHeight = 0;
        }
        rows.centres.push_back({x + size.x / 2, top - size.y / 2});
        include(rows.bounds, {x, top - size.y});
        include(rows.bounds, {x + size.x, top});
        x += size.x + loneBoxGap;
        rowHeight = std::max(rowHeight, size.y);
    }
    return rows;
}

// The lone boxes of `sizes` in rows below the ranked part of the map or beside it, in the rows'
// width that brings the whole nearest a window's aspect; a smaller map where two come as near.
Rows rowsBeside(const std::vector<pointf>& sizes, boxf ranked) {
    double widest = 0;
    double allWide = 0;
    for (const pointf size : sizes) {
        widest = std::max(widest, size.x);
        allWide += size.x + loneBoxGap;
    }
    const bool isEmpty = ranked.UR.x <= ranked.LL.x;
    const pointf corners[] = {{ranked.LL.x, isEmpty ? ranked.UR.y : ranked.LL.y - loneBoxGap},
                              {isEmpty ? ranked.LL.x : ranked.UR.x + loneBoxGap, ranked.UR.y}};
    Rows best;
    double bestMiss = HUGE_VAL;
    double bestArea = HUGE_VAL;
    // The widths tried, from the widest box's to a single row's.
    std::vector<double> widths;
    for (int step = 0;; ++step) {
        const double width = widest * std::pow(rowWidthStep, step);
        if (width >= allWide * rowWidthStep)
            break;
        widths.push_back(width);
    }
    for (const pointf corner : corners) {
        for (const double width : widths) {
            Rows rows = rowsOf(sizes, corner, width);
            boxf whole = rows.bounds;
            if (!isEmpty) {
                include(whole, ranked.LL);
                include(whole, ranked.UR);
            }
            const pointf extent = whole.UR - whole.LL;
            const double miss = std::abs(std::log(extent.x / extent.y / windowAspect));
            const double area = extent.x * extent.y;
            if (miss < bestMiss - 1e-9 || (miss < bestMiss + 1e-9 && area < bestArea)) {
                best = std::move(rows);
                bestMiss = miss;
                bestArea = area;
            }
        }
    }
    return best;
}

// The settings with which the user chose how dot should draw the map, beyond how many passes it
// takes, which the program's own ordering and placing of its ranks would not follow.
const char* const dotsOwnSettings[] = {"splines", "ordering", "remincross"};

bool isSet(Agraph_t* picture, const char* name) {
    const char* const value = agget(picture, text(name));
    return value != nullptr && *value != '\0';
}

// dot routes the map's edges only where the user chose how it should: the program's own
// routes through the ranks take a small part of dot's time.
bool dotRoutesTheMap(Agraph_t* picture) { return isSet(picture, "splines"); }

// A large map's ranks are ordered and placed by the program, unless the user chose how dot should
// lay it out.
bool isOrderedByProgram(Agraph_t* picture, std::size_t boxes) {
    return boxes >= largeMapBoxes &&
           std::none_of(std::begin(dotsOwnSettings), std::end(dotsOwnSettings),
                        [&](const char* name) { return isSet(picture, name); });
}

// A distance that the user may set in inches, as dot reads it, in points.
double inchesSetting(Agraph_t* graph, const char* name, double fallback) {
    const char* const value = agget(graph, text(name));
    char* end = nullptr;
    const double inches = value == nullptr ? fallback : std::strtod(value, &end);
    return pointsPerInch * std::max(leastSetInches, end == value ? fallback : inches);
}

// The route of each of `joins` as dot laid out `map`.
std::map<std::pair<int, int>, Route> routesOfDot(
    const std::map<std::pair<int, int>, Agedge_t*>& joins) {
    std::map<std::pair<int, int>, Route> routes;
    for (const auto& [pair, edge] : joins)
        routes[pair] = routeOf(edge);
    return routes;
}

// A copy in `graph` of each of the picture's nodes outside every box.
std::unordered_map<Agnode_t*, Agnode_t*> copyOthers(Agraph_t* picture, const Crossings& crossings,
                                                    Agraph_t* graph) {
    std::unordered_map<Agnode_t*, Agnode_t*> others;
    for (Agnode_t* node = agfstnode(picture); node != nullptr; node = agnxtnode(picture, node)) {
        if (crossings.boxOf.count(node) != 0)
            continue;
        Agnode_t* const copy = agnode(graph, agnameof(node), 1);
        copyAttributes(picture, node, graph, copy, AGNODE);
        others[node] = copy;
    }
    return others;
}

// The boxes that joins reach laid out in their ranks, the picture's nodes outside every box
// beside them, all within `bounds`, and each join's route.
struct Ranked {
    RankedMap ranks;
    boxf bounds;
    std::unordered_map<Agnode_t*, pointf> others;
    std::map<std::pair<int, int>, Route> routes;
};

// The map of `nodes`, in their `ranks`, laid out by dot.
std::optional<Ranked> rankedByDot(GVC_t* context, Agraph_t* picture, Agraph_t* map,
                                  const std::vector<Agnode_t*>& nodes,
                                  const std::map<std::pair<int, int>, Agedge_t*>& joins,
                                  const std::vector<pointf>& sizes, const std::vector<int>& ranks,
                                  const Crossings& crossings, pointf rankDirection) {
    quickenLargeMap(picture, map, nodes.size());
    const bool isRoutedByDot = dotRoutesTheMap(picture);
    if (!isRoutedByDot)
        set(map, "splines", "none");
    for (std::size_t b = 0; b < nodes.size(); ++b) {
        if (nodes[b] == nullptr)
            continue;
        set(nodes[b], "shape", "box");
        set(nodes[b], "fixedsize", "true");
        set(nodes[b], "label", "");
        set(nodes[b], "width", std::to_string(sizes[b].x / pointsPerInch));
        set(nodes[b], "height", std::to_string(sizes[b].y / pointsPerInch));
    }
    placeInRanks(map, nodes, ranks);
    const std::unordered_map<Agnode_t*, Agnode_t*> others = copyOthers(picture, crossings, map);
    const LaidOut layout(context, map, "dot");
    if (!layout)
        return std::nullopt;
    Ranked ranked{ranksOfDot(map, nodes, joins, rankDirection),
                  agfstnode(map) == nullptr ? boxf{{0, 0}, {0, 0}} : GD_bb(map),
                  {},
                  {}};
    for (const auto& [node, copy] : others)
        ranked.others[node] = ND_coord(copy);
    ranked.routes =
        isRoutedByDot ? routesOfDot(joins) : routesThroughRanks(ranked.ranks, rankDirection);
    return ranked;
}

// The box round every box and place of `ranks`; none where they hold nothing.
std::optional<boxf> boundsOf(const RankedMap& ranks) {
    std::optional<boxf> bounds;
    for (const std::vector<RankedMap::Standing>& rank : ranks.ranks)
        for (const RankedMap::Standing& standing : rank) {
            if (!bounds)
                bounds = standing.outline;
            include(*bounds, standing.outline.LL);
            include(*bounds, standing.outline.UR);
        }
    return bounds;
}

// The picture's nodes outside every box laid out by dot on their own and put before the first
// of the ranks within `bounds`, at their top, or alone; the bounds grown to hold them. False
// where dot failed.
bool placeOthersBefore(GVC_t* context, Agraph_t* picture, const Crossings& crossings,
                       std::optional<boxf>& bounds,
                       std::unordered_map<Agnode_t*, pointf>& centres) {
    const std::unique_ptr<Agraph_t, decltype(&agclose)> graph(openDirectedGraph("others"),
                                                              &agclose);
    const std::unordered_map<Agnode_t*, Agnode_t*> others =
        copyOthers(picture, crossings, graph.get());
    if (others.empty())
        return true;
    const LaidOut layout(context, graph.get(), "dot");
    if (!layout)
        return false;
    const boxf own = GD_bb(graph.get());
    const pointf offset =
        bounds ? pointf{bounds->LL.x - loneBoxGap - own.UR.x, bounds->UR.y - own.UR.y}
               : pointf{0, 0};
    for (const auto& [node, copy] : others)
        centres[node] = ND_coord(copy) + offset;
    if (!bounds)
        bounds = own;
    include(*bounds, own.LL + offset);
    include(*bounds, own.UR + offset);
    return true;
}

// The map of the boxes of `sizes`, in their `ranks`, ordered and placed by the program, with the
// gaps set for `map`.
std::optional<Ranked> rankedByProgram(GVC_t* context, Agraph_t* picture, Agraph_t* map,
                                      const std::map<std::pair<int, int>, Agedge_t*>& joins,
                                      const std::vector<pointf>& sizes,
                                      const std::vector<int>& ranks, const Crossings& crossings,
                                      pointf rankDirection) {
    std::vector<BoxInRank> boxes;
    boxes.reserve(sizes.size());
    for (std::size_t b = 0; b < sizes.size(); ++b)
        boxes.push_back({ranks[b], sizes[b]});
    std::vector<std::pair<int, int>> pairs;
    pairs.reserve(joins.size());
    for (const auto& [pair, edge] : joins)
        pairs.push_back(pair);
    const Spacing spacing{inchesSetting(map, "nodesep", defaultNodeSepInches),
                          inchesSetting(map, "ranksep", defaultRankSepInches)};
    Ranked ranked{orderedRanks(boxes, pairs, spacing, rankDirection), {}, {}, {}};
    ranked.routes = routesThroughRanks(ranked.ranks, rankDirection);
    std::optional<boxf> bounds = boundsOf(ranked.ranks);
    if (!placeOthersBefore(context, picture, crossings, bounds, ranked.others))
        return std::nullopt;
    ranked.bounds = bounds.value_or(boxf{{0, 0}, {0, 0}});
    return ranked;
}

// Every place of `map` moved by `offset`.
void move(Map& map, pointf offset) {
    map.bounds = {map.bounds.LL + offset, map.bounds.UR + offset};
    for (boxf& box : map.boxes)
        box = {box.LL + offset, box.UR + offset};
    for (auto& [node, centre] : map.others)
        centre = centre + offset;
    for (auto& [pair, route] : map.routes)
        route = moved(route, offset);
}

}  // namespace

std::vector<int> mapRanks(const Crossings& crossings, std::size_t boxes) {
    const std::unique_ptr<Agraph_t, decltype(&agclose)> graph(openDirectedGraph("ranks"), &agclose);
    std::map<std::pair<int, int>, Agedge_t*> joins = joinsOf(crossings);
    return ranksOf(graph.get(), addJoinedBoxes(graph.get(), joins, boxes));
}

std::optional<Map> layOutMap(GVC_t* context, Agraph_t* picture,
                             const std::vector<BoxInside>& insides, const Crossings& crossings,
                             const std::optional<std::vector<int>>& ranks) {
    const std::unique_ptr<Agraph_t, decltype(&agclose)> graph(openDirectedGraph("map"), &agclose);
    Agraph_t* const map = graph.get();
    copyLayoutSettings(picture, map);
    const std::vector<double> moats = moatsOf(insides.size(), crossings);
    const pointf rankDirection = rankDirectionOf(picture);
    std::vector<pointf> around;
    std::vector<pointf> sizes;
    for (std::size_t b = 0; b < insides.size(); ++b) {
        around.push_back(moatAround(moats[b], rankDirection));
        sizes.push_back(nodeSizeOf(insides[b], around.back()));
    }
    // The boxes that edges join are laid out in their ranks; the lone ones are put in rows
    // beside them.
    std::map<std::pair<int, int>, Agedge_t*> joins = joinsOf(crossings);
    const std::vector<Agnode_t*> nodes = addJoinedBoxes(map, joins, insides.size());
    const std::vector<int> boxRanks = ranks ? *ranks : ranksOf(map, nodes);
    std::optional<Ranked> ranked = isOrderedByProgram(picture, insides.size())
                                       ? rankedByProgram(context, picture, map, joins, sizes,
                                                         boxRanks, crossings, rankDirection)
                                       : rankedByDot(context, picture, map, nodes, joins, sizes,
                                                     boxRanks, crossings, rankDirection);
    if (!ranked)
        return std::nullopt;
    std::vector<pointf> loneSizes;
    for (std::size_t b = 0; b < insides.size(); ++b)
        if (!ranked->ranks.boxes[b])
            loneSizes.push_back(sizes[b]);
    const Rows rows = rowsBeside(loneSizes, ranked->bounds);
    Map laidOut;
    laidOut.bounds = ranked->bounds;
    if (!loneSizes.empty()) {
        include(laidOut.bounds, rows.bounds.LL);
        include(laidOut.bounds, rows.bounds.UR);
    }
    std::size_t lone = 0;
    for (std::size_t b = 0; b < insides.size(); ++b) {
        const std::optional<RankedMap::Spot> spot = ranked->ranks.boxes[b];
        const pointf centre =
            spot ? centreOf(ranked->ranks.at(*spot).outline) : rows.centres[lone++];
        laidOut.boxes.push_back(
            {centre - 0.5 * sizes[b] + around[b], centre + 0.5 * sizes[b] - around[b]});
    }
    laidOut.moats = moats;
    laidOut.others = std::move(ranked->others);
    laidOut.routes = std::move(ranked->routes);
    // Graphviz draws a picture whose bounds start at the origin.
    move(laidOut, pointf{0, 0} - laidOut.bounds.LL);
    return laidOut;
}

}  // namespace composed
