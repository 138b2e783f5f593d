#include "layout/composed/composed_layout.h"

#include "layout/composed/box_inside.h"
#include "layout/composed/crossings.h"
#include "layout/composed/force_inside.h"
#include "layout/composed/geometry.h"
#include "layout/composed/lanes.h"
#include "layout/composed/map.h"
#include "layout/composed/packed.h"
#include "layout/composed/ranked_inside.h"
#include "layout/composed/route.h"
#include "layout/composed/side_by_side.h"
#include "layout/composed/worker.h"
#include "layout/layout_budget.h"
#include "picture/cgraph_text.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace composed;

namespace {

// dot draws a box's inside in ranks, as it draws the whole picture, up to a small tangle and a
// hundred or so vertices: past them its time grows fast, and a long cycle becomes a column of
// them. A force-directed engine draws a larger box as a square: neato for a few hundred
// vertices, sfdp, which is quicker and rougher, for more (docs/layout-times.md).
constexpr long long rankedTangle = 4000;
constexpr long long rankedVertices = 120;
constexpr long long neatoVertices = 300;
// A map of this many boxes or more is ranked in a worker of its own while the boxes' insides are
// laid out, where the run may use more than one processor: its ranks depend on the boxes' joins
// alone, and those of 7,600 boxes take a fifth of a second, where starting the worker takes a
// few thousandths (docs/layout-times.md).
constexpr std::size_t ranksAsideBoxes = 2000;

// Lays the inside of `box` out alone: by dot where that is quick, by force past it.
std::optional<BoxInside> layOutInside(GVC_t* context, Agraph_t* picture, Agraph_t* box,
                                      const Crossings& crossings, pointf rankDirection) {
    const BoxTangle tangle = tangleOf(picture, box);
    if (tangle.tangle() <= rankedTangle && tangle.vertices <= rankedVertices)
        return layOutRanked(context, picture, box, crossings);
    return layOutByForce(context, picture, box, crossings,
                         tangle.vertices <= neatoVertices ? "neato" : "sfdp", rankDirection);
}

// The map's ranks, found in `ranker` where one was started; none where the map is to find them.
std::optional<std::vector<int>> ranksFrom(std::optional<Worker>& ranker, std::size_t boxes) {
    if (!ranker || !ranker->isStarted())
        return std::nullopt;
    const std::optional<std::string> bytes = ranker->collect();
    if (!bytes)
        throw std::runtime_error("the map's ranks could not be found");
    std::vector<int> ranks;
    Unpacked(*bytes).take(ranks);
    if (ranks.size() != boxes)
        throw std::runtime_error("the map's ranks came back for other boxes");
    return ranks;
}

// An edge from a vertex of one box to a vertex of another: its tail's way out to its box's side,
// along its lane of the moat to where its lane of the map's route between the two boxes starts,
// that lane, along its lane of the head box's moat to its vertex's side, and the head's way in.
Route crossingRoute(const Route& exit, const Lane& lane, const Route& entry, pointf rankDirection) {
    const Route& mapRoute = lane.mapRoute;
    if (exit.points.empty() || entry.points.empty() || mapRoute.points.empty())
        return {};
    const pointf across = acrossOf(rankDirection);
    const pointf arrive = entry.points.front();
    const pointf mapStart = mapRoute.points.front();
    const pointf mapEnd = mapRoute.points.back();
    Route route = exit;
    extendStraight(
        route,
        {lane.outOfTail, pointAt(lane.pastTail, along(lane.outOfTail, across), rankDirection),
         pointAt(lane.pastTail, along(mapStart, across), rankDirection), mapStart});
    route.points.insert(route.points.end(), mapRoute.points.begin() + 1, mapRoute.points.end());
    extendStraight(route, {pointAt(lane.beforeHead, along(mapEnd, across), rankDirection),
                           pointAt(lane.beforeHead, along(lane.intoHead, across), rankDirection),
                           lane.intoHead, arrive});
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
    std::vector<Route> exits;
    std::vector<Route> entries;
    std::vector<CrossingEnds> ends;
    for (Agedge_t* edge : crossings.edges) {
        const int from = crossings.boxOf.at(agtail(edge));
        const int to = crossings.boxOf.at(aghead(edge));
        exits.push_back(moved(insides[from].exits.at(agtail(edge)), offsets[from]));
        entries.push_back(moved(insides[to].entries.at(aghead(edge)), offsets[to]));
        const pointf leave =
            exits.back().points.empty() ? pointf{0, 0} : exits.back().points.back();
        const pointf arrive =
            entries.back().points.empty() ? pointf{0, 0} : entries.back().points.front();
        ends.push_back({from, to, leave, arrive});
    }
    const std::vector<Lane> lanes = lanesOf(ends, map, rankDirection);
    for (std::size_t e = 0; e < crossings.edges.size(); ++e)
        set(crossings.edges[e], "pos",
            posOf(crossingRoute(exits[e], lanes[e], entries[e], rankDirection)));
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
    std::vector<double> weights;
    weights.reserve(boxes.size());
    for (Agraph_t* cluster : boxes)
        weights.push_back(agnnodes(cluster));
    std::optional<Worker> ranker;
    if (boxes.size() >= ranksAsideBoxes && processorsToUse() > 1)
        ranker.emplace([&] {
            Packed packed;
            packed.put(mapRanks(crossings, boxes.size()));
            return std::optional<std::string>(packed.all());
        });
    const std::optional<std::vector<BoxInside>> laidOut =
        layOutSideBySide(weights, [&](std::size_t b) {
            return layOutInside(context, picture, boxes[b], crossings, rankDirection);
        });
    if (!laidOut)
        return false;
    const std::vector<BoxInside>& insides = *laidOut;
    reportStrikes(boxes, insides, notices);
    const std::optional<Map> map =
        layOutMap(context, picture, insides, crossings, ranksFrom(ranker, boxes.size()));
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
