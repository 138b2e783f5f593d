#include "layout/composed/lanes.h"

#include "layout/composed/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <utility>

namespace composed {

namespace {

// The way `points` runs at its point `i`, from the nearest point before it that is elsewhere to
// the nearest after it; none where every point is the same.
pointf wayAt(const std::vector<pointf>& points, std::size_t i) {
    std::size_t before = i;
    std::size_t after = i;
    while (before > 0 && distanceBetween(points[before], points[i]) == 0)
        --before;
    while (after + 1 < points.size() && distanceBetween(points[after], points[i]) == 0)
        ++after;
    const pointf way = points[after] - points[before];
    const double length = std::hypot(way.x, way.y);
    return length == 0 ? pointf{0, 0} : (1 / length) * way;
}

// `route` moved `offset` points to its left at every control point, square to its way there.
Route besideRoute(const Route& route, double offset) {
    Route beside = route;
    for (std::size_t i = 0; i < route.points.size(); ++i) {
        const pointf way = wayAt(route.points, i);
        beside.points[i] = route.points[i] + offset * pointf{-way.y, way.x};
    }
    return beside;
}

// The lanes of the edges `onRoute` (indices into `crossings`) of one map route, in the order
// across the ranks in which they leave their tail box.
void laneTheRoute(std::vector<std::size_t> onRoute, const std::vector<CrossingEnds>& crossings,
                  const Route& route, pointf rankDirection, std::vector<Lane>& lanes) {
    const pointf across = acrossOf(rankDirection);
    std::stable_sort(onRoute.begin(), onRoute.end(), [&](std::size_t a, std::size_t b) {
        return along(crossings[a].leave, across) < along(crossings[b].leave, across);
    });
    // A route's left, as it runs along the ranks, lies this way across them.
    const double leftAcross = along(pointf{-rankDirection.y, rankDirection.x}, across);
    const auto count = static_cast<double>(onRoute.size());
    for (std::size_t k = 0; k < onRoute.size(); ++k) {
        const double offset = (static_cast<double>(k) - (count - 1) / 2) * laneGap;
        lanes[onRoute[k]].mapRoute = besideRoute(route, leftAcross * offset);
    }
}

// Where each edge of `inMoat` starts its own way along the moat, across the ranks: `meetAt` is
// where it meets the box's side, `turnAt` where it turns out of the moat. Edges that meet the
// side at one point fan out from it a lane apart, in the order in which they turn out.
void fanOut(const std::vector<std::size_t>& inMoat, const std::vector<double>& meetAt,
            const std::vector<double>& turnAt, std::vector<double>& fannedAt) {
    std::map<double, std::vector<std::size_t>> byPoint;
    for (const std::size_t e : inMoat)
        byPoint[meetAt[e]].push_back(e);
    for (auto& [point, meeting] : byPoint) {
        std::stable_sort(meeting.begin(), meeting.end(),
                         [&](std::size_t a, std::size_t b) { return turnAt[a] < turnAt[b]; });
        const auto count = static_cast<double>(meeting.size());
        for (std::size_t k = 0; k < meeting.size(); ++k)
            fannedAt[meeting[k]] = point + (static_cast<double>(k) - (count - 1) / 2) * laneGap;
    }
}

// How far out in its box's moat each edge of `inMoat` runs: `from` across the ranks is where it
// meets the box's side, `to` where it turns out of the moat. Of the edges that run one way along
// the moat, the one that meets the side further back runs further out, round the others' turns:
// two of them cross only where the way of one along the moat holds the other's whole. The moat
// has room for every edge a lane apart.
void laneTheMoat(const std::vector<std::size_t>& inMoat, const std::vector<double>& from,
                 const std::vector<double>& to, double moatWidth, std::vector<double>& depths) {
    std::vector<std::size_t> order = inMoat;
    const auto isAhead = [&](std::size_t e) { return to[e] >= from[e]; };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (isAhead(a) != isAhead(b))
            return isAhead(a);
        return isAhead(a) ? from[a] < from[b] : from[a] > from[b];
    });
    const auto count = static_cast<double>(order.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        depths[order[k]] = moatWidth * (count - static_cast<double>(k)) / (count + 1);
}

}  // namespace

std::vector<Lane> lanesOf(const std::vector<CrossingEnds>& crossings, const Map& map,
                          pointf rankDirection) {
    std::vector<Lane> lanes(crossings.size());
    std::map<std::pair<int, int>, std::vector<std::size_t>> byRoute;
    for (std::size_t e = 0; e < crossings.size(); ++e)
        byRoute[{crossings[e].from, crossings[e].to}].push_back(e);
    for (const auto& [pair, onRoute] : byRoute)
        laneTheRoute(onRoute, crossings, map.routes.at(pair), rankDirection, lanes);

    const pointf across = acrossOf(rankDirection);
    std::vector<std::vector<std::size_t>> leaving(map.boxes.size());
    std::vector<std::vector<std::size_t>> entering(map.boxes.size());
    std::vector<double> leaveAt(crossings.size());
    std::vector<double> arriveAt(crossings.size());
    std::vector<double> routeStartAt(crossings.size());
    std::vector<double> routeEndAt(crossings.size());
    for (std::size_t e = 0; e < crossings.size(); ++e) {
        leaving[static_cast<std::size_t>(crossings[e].from)].push_back(e);
        entering[static_cast<std::size_t>(crossings[e].to)].push_back(e);
        leaveAt[e] = along(crossings[e].leave, across);
        arriveAt[e] = along(crossings[e].arrive, across);
        const std::vector<pointf>& route = lanes[e].mapRoute.points;
        routeStartAt[e] = route.empty() ? leaveAt[e] : along(route.front(), across);
        routeEndAt[e] = route.empty() ? arriveAt[e] : along(route.back(), across);
    }
    std::vector<double> tailFans(crossings.size());
    std::vector<double> headFans(crossings.size());
    std::vector<double> tailDepths(crossings.size());
    std::vector<double> headDepths(crossings.size());
    for (std::size_t b = 0; b < map.boxes.size(); ++b) {
        fanOut(leaving[b], leaveAt, routeStartAt, tailFans);
        fanOut(entering[b], arriveAt, routeEndAt, headFans);
        laneTheMoat(leaving[b], tailFans, routeStartAt, map.moats[b], tailDepths);
        laneTheMoat(entering[b], headFans, routeEndAt, map.moats[b], headDepths);
    }
    for (std::size_t e = 0; e < crossings.size(); ++e) {
        const double farSide =
            farSideOf(map.boxes[static_cast<std::size_t>(crossings[e].from)], rankDirection);
        const double nearSide =
            nearSideOf(map.boxes[static_cast<std::size_t>(crossings[e].to)], rankDirection);
        lanes[e].outOfTail = pointAt(farSide + laneGap, tailFans[e], rankDirection);
        lanes[e].pastTail = farSide + tailDepths[e];
        lanes[e].beforeHead = nearSide - headDepths[e];
        lanes[e].intoHead = pointAt(nearSide - laneGap, headFans[e], rankDirection);
    }
    return lanes;
}

}  // namespace composed
