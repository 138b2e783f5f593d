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
// The least that a route keeps clear of the nodes beside it in a rank, where their gap allows:
// the half width that dot gives an edge's place.
constexpr double clearance = 10;

bool isPlace(Agnode_t* node) { return ND_node_type(node) != graphNode; }

boxf outlineOf(Agnode_t* node) {
    const pointf half = (pointsPerInch / 2) * pointf{ND_width(node), ND_height(node)};
    return {ND_coord(node) - half, ND_coord(node) + half};
}

// How far along the ranks a rank of the map reaches, as its nodes' outlines do.
struct Band {
    double near;
    double far;
};

// Each rank's band, from the least rank on. A rank that holds places alone lies between ranks
// of nodes, and is given a band of no depth in proportion between theirs.
std::vector<Band> bandsOf(Agraph_t* map, pointf rankDirection) {
    std::vector<Band> bands;
    for (int r = GD_minrank(map); r <= GD_maxrank(map); ++r) {
        Band band{HUGE_VAL, -HUGE_VAL};
        const rank_t& rank = GD_rank(map)[r];
        for (int i = 0; i < rank.n; ++i) {
            if (isPlace(rank.v[i]))
                continue;
            const boxf outline = outlineOf(rank.v[i]);
            band.near = std::min(band.near, nearSideOf(outline, rankDirection));
            band.far = std::max(band.far, farSideOf(outline, rankDirection));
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

// The places that stand together in a rank between two of its nodes, or beyond its first or
// last, and the gap that they stand in, across the ranks.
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
    return std::isfinite(least) ? least + clearance : most - clearance;
}

// Where across the ranks each place stands, kept within its gap.
std::unordered_map<Agnode_t*, double> placesAcross(Agraph_t* map, pointf rankDirection) {
    const std::vector<Gap> gaps = gapsOf(map, rankDirection);
    const double shift = shiftOf(gaps);
    std::unordered_map<Agnode_t*, double> across;
    for (const Gap& gap : gaps) {
        const double keep = std::min(clearance, (gap.to - gap.from) / 2);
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

std::map<std::pair<int, int>, Route> routesThroughRanks(
    Agraph_t* map, const std::map<std::pair<int, int>, Agedge_t*>& joins, pointf rankDirection) {
    const std::vector<Band> bands = bandsOf(map, rankDirection);
    const std::unordered_map<Agnode_t*, double> across = placesAcross(map, rankDirection);
    const auto bandOf = [&](Agnode_t* node) -> const Band& {
        return bands[static_cast<std::size_t>(ND_rank(node) - GD_minrank(map))];
    };
    const auto placeAt = [&](Agnode_t* place, double depth) {
        return pointAt(depth, across.at(place), rankDirection);
    };
    std::map<std::pair<int, int>, Route> routes;
    for (const auto& [pair, edge] : joins) {
        const std::vector<Agnode_t*> chain = chainOf(edge);
        const boxf from = outlineOf(agtail(edge));
        const boxf to = outlineOf(aghead(edge));
        const pointf next =
            chain.empty() ? centreOf(to) : placeAt(chain.front(), bandOf(chain.front()).near);
        const pointf before =
            chain.empty() ? centreOf(from) : placeAt(chain.back(), bandOf(chain.back()).far);
        const double out = farSideOf(from, rankDirection);
        const double in = nearSideOf(to, rankDirection);
        Route& route = routes[pair];
        route.points = {pointAt(out, acrossAtSide(from, out, next, rankDirection), rankDirection)};
        straightTo(route, bandOf(agtail(edge)).far, rankDirection);
        for (Agnode_t* place : chain) {
            curveTo(route, bandOf(place).near, across.at(place), rankDirection);
            straightTo(route, bandOf(place).far, rankDirection);
        }
        curveTo(route, bandOf(aghead(edge)).near, acrossAtSide(to, in, before, rankDirection),
                rankDirection);
        straightTo(route, in, rankDirection);
    }
    return routes;
}

}  // namespace composed
