#include "layout/composed/obstacles.h"

#include "layout/composed/gap_grid.h"
#include "layout/composed/geometry.h"
#include "layout/composed/packed.h"
#include "layout/composed/worker.h"
#include "picture/picture_parts.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace composed {

namespace {

// The vertices and label of a box drawn by force, filed by the square of the plane each stands
// in, so that what a point of an edge falls on is found among a few.
class Obstacles {
public:
    explicit Obstacles(const BoxInside& inside) {
        for (const auto& [node, half] : inside.halves)
            if (!isBoxLabel(node))
                cell = std::max(cell, 2 * half.x);
        for (const auto& [node, centre] : inside.centres) {
            if (isBoxLabel(node))
                label = {centre - inside.halves.at(node), centre + inside.halves.at(node)};
            else
                cells[keyOf(std::floor(centre.x / cell), std::floor(centre.y / cell))].push_back(
                    {node, centre, inside.halves.at(node).x});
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
                for (const Vertex& vertex : found->second) {
                    const pointf apart = point - vertex.centre;
                    if (vertex.node != tail && vertex.node != head &&
                        apart.x * apart.x + apart.y * apart.y < vertex.radius * vertex.radius)
                        return true;
                }
            }
        }
        return false;
    }

    // Points are taken along a route an eighth of the widest vertex apart: a piece between two of
    // them cuts into a vertex it passes by no more than half a point.
    double sampleSpacing() const { return cell / 8; }
    // Each bow tried is half the widest vertex deeper than the one before.
    double bowStep() const { return cell / 2; }
    // The gaps between the vertices are looked at in squares a quarter of the widest vertex wide.
    double gapSquare() const { return cell / 4; }

private:
    static long long keyOf(double column, double row) {
        return static_cast<long long>(column) * 4000037LL + static_cast<long long>(row);
    }

    // A vertex as its square holds it, so that a point is tried against it at once.
    struct Vertex {
        Agnode_t* node;
        pointf centre;
        double radius;
    };

    double cell = 1;
    std::optional<boxf> label;
    std::unordered_map<long long, std::vector<Vertex>> cells;
};

// Whether a point along `route` falls on the label or on a vertex other than its ends.
bool isStruck(const Route& route, const Obstacles& obstacles, Agnode_t* tail, Agnode_t* head) {
    for (std::size_t k = 0; k + 3 < route.points.size(); k += 3) {
        // A piece is no longer than the way through its control points, which a bowed one is
        // longer than its chord by.
        const double length = distanceBetween(route.points[k], route.points[k + 1]) +
                              distanceBetween(route.points[k + 1], route.points[k + 2]) +
                              distanceBetween(route.points[k + 2], route.points[k + 3]);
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

// `route` as it stands where it falls on nothing, or bowed round what it falls on, half the widest
// vertex further to one side or the other at each try; false where every try falls on something.
bool routeAround(Route& route, const Obstacles& obstacles, Agnode_t* tail, Agnode_t* head) {
    constexpr int tries = 8;
    if (!isStruck(route, obstacles, tail, head))
        return true;
    for (int k = 1; k <= tries; ++k) {
        for (const double side : {1.0, -1.0}) {
            const Route tried = bowed(route, side * k * obstacles.bowStep());
            if (!isStruck(tried, obstacles, tail, head)) {
                route = tried;
                return true;
            }
        }
    }
    return false;
}

// A way through the gaps keeps this many squares clear of every outline, where it can.
constexpr double roomySquares = 0.75;

// What a route joins: two vertices of the box, or a vertex and the box's side that edges leave
// it by, or the side that they enter it by.
enum class Joins { vertices, vertexToSide, sideToVertex };

// The way through the gaps for `route`, from its first point to its last: between its two ends,
// or from its vertex to the side that its straight form reaches, or from that side to its vertex,
// looked for from the vertex and turned round.
std::optional<std::vector<pointf>> wayThroughGaps(const Route& route, Joins joins,
                                                  const GapGrid& gaps, Agnode_t* tail,
                                                  Agnode_t* head) {
    const pointf from = route.points.front();
    const pointf to = route.points.back();
    const auto startingAt = [](pointf start, std::optional<std::vector<pointf>> turns) {
        if (turns)
            turns->insert(turns->begin(), start);
        return turns;
    };
    if (joins == Joins::vertices || distanceBetween(from, to) == 0)
        return startingAt(from, gaps.wayBetween(from, to, tail, head));
    const pointf direction = (1 / distanceBetween(from, to)) * (to - from);
    if (joins == Joins::vertexToSide)
        return startingAt(from, gaps.wayToSide(from, direction, along(to, direction), tail));
    const pointf back = -1.0 * direction;
    std::optional<std::vector<pointf>> outward =
        startingAt(to, gaps.wayToSide(to, back, along(from, back), head));
    if (outward)
        std::reverse(outward->begin(), outward->end());
    return outward;
}

// `route` drawn through the gaps between the vertices instead, where a way through them clears
// every vertex but its ends; false where none does.
bool routeThroughGaps(Route& route, Joins joins, const GapGrid& gaps, const Obstacles& obstacles,
                      Agnode_t* tail, Agnode_t* head) {
    const std::optional<std::vector<pointf>> way = wayThroughGaps(route, joins, gaps, tail, head);
    if (!way)
        return false;
    Route through{{way->front()}, route.startTip, route.endTip};
    extendStraight(through, std::vector<pointf>(way->begin() + 1, way->end()));
    if (isStruck(through, obstacles, tail, head))
        return false;
    route = through;
    return true;
}

// A route to draw round the vertices, and what it joins.
struct Way {
    Route* route;
    Joins joins;
    Agnode_t* tail;
    Agnode_t* head;
};

// Every route of `inside` in one order, which each process that draws some of them lists alike.
std::vector<Way> waysOf(BoxInside& inside) {
    std::vector<Way> ways;
    ways.reserve(inside.routes.size() + inside.exits.size() + inside.entries.size());
    for (auto& [edge, route] : inside.routes)
        ways.push_back({&route, Joins::vertices, agtail(edge), aghead(edge)});
    for (auto& [vertex, route] : inside.exits)
        ways.push_back({&route, Joins::vertexToSide, vertex, vertex});
    for (auto& [vertex, route] : inside.entries)
        ways.push_back({&route, Joins::sideToVertex, vertex, vertex});
    return ways;
}

// Draws ways round the vertices, each by what `inside` holds alone: its vertices, and the gaps
// between them as its layout left them.
class Router {
public:
    explicit Router(const BoxInside& laidOutBox)
        : obstacles(laidOutBox), laidOut(laidOutBox.bounds), inside(laidOutBox) {}

    // Whether `way` now clears every vertex but its ends.
    bool route(const Way& way) {
        return routeAround(*way.route, obstacles, way.tail, way.head) ||
               throughGaps(roomyGaps, roomySquares, way) || throughGaps(tightGaps, 0, way);
    }

private:
    // The gaps, looked at first with room to spare round each vertex, then with none where that
    // leaves no way: each made for the first route that needs it, over the box as its layout left
    // it, whatever the order in which the routes come.
    bool throughGaps(std::optional<GapGrid>& gaps, double clearance, const Way& way) {
        if (!gaps)
            gaps.emplace(inside, laidOut, obstacles.gapSquare(), clearance);
        return routeThroughGaps(*way.route, way.joins, *gaps, obstacles, way.tail, way.head);
    }

    const Obstacles obstacles;
    const boxf laidOut;
    const BoxInside& inside;
    std::optional<GapGrid> roomyGaps;
    std::optional<GapGrid> tightGaps;
};

// Past this many ways in a box, they are drawn side by side, each process drawing every so
// many in turn: the ways of a box of thousands of vertices take a second or more in one.
constexpr std::size_t sideBySideWays = 600;

// Draws the ways of `shares` whose turn is `share`, every shares-th from it; the routes drawn
// and whether each clears, after its number.
std::string packedShare(const std::vector<Way>& ways, std::size_t share, std::size_t shares,
                        Router& router) {
    Packed packed;
    for (std::size_t w = share; w < ways.size(); w += shares) {
        const bool clears = router.route(ways[w]);
        packed.put(w);
        packed.put(*ways[w].route);
        packed.put(clears);
    }
    return packed.all();
}

// Whether each of `ways` clears, drawn in turn here or, where there are many, side by side.
std::vector<bool> routeAll(const std::vector<Way>& ways, Router& router) {
    const std::size_t shares = ways.size() < sideBySideWays ? 1 : processorsToUse();
    std::vector<std::unique_ptr<Worker>> workers;
    for (std::size_t k = 1; k < shares; ++k)
        workers.push_back(std::make_unique<Worker>(
            [&, k] { return std::optional<std::string>(packedShare(ways, k, shares, router)); }));
    std::vector<bool> clears(ways.size(), false);
    for (std::size_t k = 0; k < shares; ++k) {
        if (k > 0 && workers[k - 1]->isStarted())
            continue;
        // A share whose worker could not start is drawn here.
        for (std::size_t w = k; w < ways.size(); w += shares)
            clears[w] = router.route(ways[w]);
    }
    for (const std::unique_ptr<Worker>& worker : workers) {
        if (!worker->isStarted())
            continue;
        const std::optional<std::string> bytes = worker->collect();
        if (!bytes)
            throw std::runtime_error("a box's routes could not be drawn");
        Unpacked unpacked(*bytes);
        while (!unpacked.isDone()) {
            std::size_t w = 0;
            unpacked.take(w);
            if (w >= ways.size())
                throw std::runtime_error("a route came back for no way");
            bool isClear = false;
            unpacked.take(*ways[w].route);
            unpacked.take(isClear);
            clears[w] = isClear;
        }
    }
    return clears;
}

}  // namespace

int routeAroundVertices(BoxInside& inside) {
    const std::vector<Way> ways = waysOf(inside);
    Router router(inside);
    const std::vector<bool> clears = routeAll(ways, router);
    int strikes = 0;
    for (std::size_t w = 0; w < ways.size(); ++w) {
        strikes += !clears[w];
        for (const pointf& point : ways[w].route->points)
            include(inside.bounds, point);
    }
    return strikes;
}

}  // namespace composed
