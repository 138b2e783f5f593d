#include "layout/composed/map_routes.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace composed {

namespace {

// dot's mark of a node of the graph itself; the other nodes of its ranks are the places that it
// keeps for the edges that span them.
constexpr char graphNode = 0;

bool isPlace(Agnode_t* node) { return ND_node_type(node) != graphNode; }

boxf outlineOf(Agnode_t* node) {
    const pointf half = (pointsPerInch / 2) * pointf{ND_width(node), ND_height(node)};
    return {ND_coord(node) - half, ND_coord(node) + half};
}

// How far along the ranks a rank of the map reaches, as its boxes' outlines do.
struct Band {
    double near;
    double far;
};

// Each rank's band, from the first. A rank that holds places alone lies between ranks of boxes,
// and is given a band of no depth in proportion between theirs.
std::vector<Band> bandsOf(const RankedMap& map, pointf rankDirection) {
    std::vector<Band> bands;
    for (const std::vector<RankedMap::Standing>& rank : map.ranks) {
        Band band{HUGE_VAL, -HUGE_VAL};
        for (const RankedMap::Standing& standing : rank) {
            if (standing.isPlace)
                continue;
            band.near = std::min(band.near, nearSideOf(standing.outline, rankDirection));
            band.far = std::max(band.far, farSideOf(standing.outline, rankDirection));
        }
        bands.push_back(band);
    }
    const auto isEmpty = [](const Band& band) { return band.near > band.far; };
    for (std::size_t r = 0; r < bands.size(); ++r) {
        if (!isEmpty(bands[r]))
            continue;
        std::size_t before = r;
        std::size_t after = r;
        while (before > 0 && isEmpty(bands[before]))
            --before;
        while (after + 1 < bands.size() && isEmpty(bands[after]))
            ++after;
        const double share = static_cast<double>(r - before) / static_cast<double>(after - before);
        const double depth = bands[before].far + share * (bands[after].near - bands[before].far);
        bands[r] = {depth, depth};
    }
    return bands;
}

// The places that stand together in one of dot's ranks between two of its nodes, or beyond its
// first or last, and the gap that they stand in, across the ranks.
struct Gap {
    double from = -HUGE_VAL;
    double to = HUGE_VAL;
    std::vector<Agnode_t*> places;
};

std::vector<Gap> gapsOf(Agraph_t* map, pointf rankDirection) {
    const pointf across = acrossOf(rankDirection);
    std::vector<Gap> gaps;
    for (int r = GD_minrank(map); r <= GD_maxrank(map); ++r) {
        const rank_t& rank = GD_rank(map)[r];
        Gap gap;
        for (int i = 0; i < rank.n; ++i) {
            if (isPlace(rank.v[i])) {
                gap.places.push_back(rank.v[i]);
                continue;
            }
            const boxf outline = outlineOf(rank.v[i]);
            gap.to = along(outline.LL, across);
            if (!gap.places.empty())
                gaps.push_back(gap);
            gap = {along(outline.UR, across), HUGE_VAL, {}};
        }
        if (!gap.places.empty())
            gaps.push_back(gap);
    }
    return gaps;
}

// How far across the ranks dot moved the graph's nodes after placing them: it keeps the places
// where it placed them, and each place stands as far from a node beside it as dot keeps every
// place, so the shift lies halfway between the least that every gap allows and the most.
double shiftOf(const std::vector<Gap>& gaps) {
    double least = -HUGE_VAL;
    double most = HUGE_VAL;
    for (const Gap& gap : gaps) {
        least = std::max(least, gap.from - ND_coord(gap.places.front()).x);
        most = std::min(most, gap.to - ND_coord(gap.places.back()).x);
    }
    if (std::isfinite(least) && std::isfinite(most))
        return (least + most) / 2;
    return std::isfinite(least) ? least + placeClearance : most - placeClearance;
}

// Where across the ranks each of dot's places stands, kept within its gap.
std::unordered_map<Agnode_t*, double> placesAcross(Agraph_t* map, pointf rankDirection) {
    const std::vector<Gap> gaps = gapsOf(map, rankDirection);
    const double shift = shiftOf(gaps);
    std::unordered_map<Agnode_t*, double> across;
    for (const Gap& gap : gaps) {
        const double keep = std::min(placeClearance, (gap.to - gap.from) / 2);
        for (Agnode_t* place : gap.places)
            across[place] = std::clamp(ND_coord(place).x + shift, gap.from + keep, gap.to - keep);
    }
    return across;
}

// The places that dot kept for `edge`, from its tail on.
std::vector<Agnode_t*> chainOf(Agedge_t* edge) {
    std::vector<Agnode_t*> chain;
    Agedge_t* piece = ED_to_virt(edge);
    while (piece != nullptr && isPlace(aghead(piece))) {
        chain.push_back(aghead(piece));
        const elist& onward = ND_out(aghead(piece));
        piece = onward.size > 0 ? onward.list[0] : nullptr;
    }
    return chain;
}

// Where across the ranks a line from the centre of `outline` towards `target` crosses its side
// at `side` along the ranks, kept to that side.
double acrossAtSide(boxf outline, double side, pointf target, pointf rankDirection) {
    const pointf across = acrossOf(rankDirection);
    const pointf centre = centreOf(outline);
    const double depth = along(target, rankDirection) - along(centre, rankDirection);
    const double share = depth == 0 ? 0 : (side - along(centre, rankDirection)) / depth;
    const double at = along(centre, across) + share * along(target - centre, across);
    return std::clamp(at, along(outline.LL, across), along(outline.UR, across));
}

// `route` carried on straight along the ranks to `depth`, where it does not stand there yet.
void straightTo(Route& route, double depth, pointf rankDirection) {
    const pointf from = route.points.back();
    if (std::abs(along(from, rankDirection) - depth) > 1e-6)
        lineTo(route, pointAt(depth, along(from, acrossOf(rankDirection)), rankDirection));
}

// `route` carried on to `depth` and `across`, leaving its point and coming into the new one
// along the ranks: the curve keeps between the two depths, where no node stands.
void curveTo(Route& route, double depth, double across, pointf rankDirection) {
    const pointf from = route.points.back();
    const double middle = (along(from, rankDirection) + depth) / 2;
    route.points.insert(
        route.points.end(),
        {pointAt(middle, along(from, acrossOf(rankDirection)), rankDirection),
         pointAt(middle, across, rankDirection), pointAt(depth, across, rankDirection)});
}

}  // namespace

RankedMap ranksOfDot(Agraph_t* map, const std::vector<Agnode_t*>& nodes,
                     const std::map<std::pair<int, int>, Agedge_t*>& joins, pointf rankDirection) {
    const std::unordered_map<Agnode_t*, double> across = placesAcross(map, rankDirection);
    RankedMap ranked;
    std::unordered_map<Agnode_t*, RankedMap::Spot> spotOf;
    for (int r = GD_minrank(map); r <= GD_maxrank(map); ++r) {
        const rank_t& rank = GD_rank(map)[r];
        std::vector<RankedMap::Standing>& standings = ranked.ranks.emplace_back();
        for (int i = 0; i < rank.n; ++i) {
            Agnode_t* const node = rank.v[i];
            spotOf[node] = {ranked.ranks.size() - 1, standings.size()};
            if (isPlace(node)) {
                const pointf at = pointAt(0, across.at(node), rankDirection);
                standings.push_back({{at, at}, true});
            } else {
                standings.push_back({outlineOf(node), false});
            }
        }
    }
    for (Agnode_t* node : nodes)
        ranked.boxes.push_back(node == nullptr ? std::nullopt : std::optional(spotOf.at(node)));
    for (const auto& [pair, edge] : joins) {
        RankedMap::Path& path = ranked.paths[pair];
        path.tail = spotOf.at(agtail(edge));
        path.head = spotOf.at(aghead(edge));
        for (Agnode_t* place : chainOf(edge))
            path.places.push_back(spotOf.at(place));
    }
    return ranked;
}

std::map<std::pair<int, int>, Route> routesThroughRanks(const RankedMap& map,
                                                        pointf rankDirection) {
    const std::vector<Band> bands = bandsOf(map, rankDirection);
    const auto acrossAt = [&](RankedMap::Spot place) {
        return along(centreOf(map.at(place).outline), acrossOf(rankDirection));
    };
    std::map<std::pair<int, int>, Route> routes;
    for (const auto& [pair, path] : map.paths) {
        const std::vector<RankedMap::Spot>& chain = path.places;
        const boxf from = map.at(path.tail).outline;
        const boxf to = map.at(path.head).outline;
        const pointf next = chain.empty() ? centreOf(to)
                                          : pointAt(bands[chain.front().rank].near,
                                                    acrossAt(chain.front()), rankDirection);
        const pointf before = chain.empty() ? centreOf(from)
                                            : pointAt(bands[chain.back().rank].far,
                                                      acrossAt(chain.back()), rankDirection);
        const double out = farSideOf(from, rankDirection);
        const double in = nearSideOf(to, rankDirection);
        Route& route = routes[pair];
        route.points = {pointAt(out, acrossAtSide(from, out, next, rankDirection), rankDirection)};
        straightTo(route, bands[path.tail.rank].far, rankDirection);
        for (const RankedMap::Spot place : chain) {
            curveTo(route, bands[place.rank].near, acrossAt(place), rankDirection);
            straightTo(route, bands[place.rank].far, rankDirection);
        }
        curveTo(route, bands[path.head.rank].near, acrossAtSide(to, in, before, rankDirection),
                rankDirection);
        straightTo(route, in, rankDirection);
    }
    return routes;
}

}  // namespace composed
