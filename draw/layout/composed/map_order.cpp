#include "layout/composed/map_order.h"

#include "layout/composed/geometry.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace composed {

namespace {

// Rounds of ordering, each a sweep down the ranks and one back up; the order that crosses least
// is kept. Most of what the rounds gain comes in the first (docs/layout-times.md).
constexpr int orderingRounds = 4;
// Rounds of placing, each a sweep down and one back up, before one round that weighs both sides.
constexpr int placingRounds = 8;
// How hard a link between two ranks pulls its ends into line, by what it joins, as dot weighs
// the pieces of its edges: the places of a long join are kept in line the hardest.
constexpr double boxesWeight = 1;
constexpr double boxAndPlaceWeight = 2;
constexpr double placesWeight = 8;
// How hard a box or place that has no neighbour on the side looked at stays where it is.
constexpr double restWeight = 0.01;

// The item of a box that stands in no rank.
constexpr std::size_t noItem = static_cast<std::size_t>(-1);

// A box or a place, as ordering and placing see it: its order is across the ranks, its rank along.
struct Item {
    std::size_t rank;
    double halfAcross;
    double halfAlong;
    bool isPlace;
};

struct Link {
    std::size_t other;
    double weight;
};

// The ranks as items in order, with each item's links to the rank before it and the one after.
struct Layers {
    std::vector<Item> items;
    std::vector<std::vector<std::size_t>> ranks;
    std::vector<std::vector<Link>> before;
    std::vector<std::vector<Link>> after;
    std::vector<std::size_t> itemOfBox;
    std::vector<std::vector<std::size_t>> placesOfJoin;

    std::size_t add(const Item& item) {
        items.push_back(item);
        before.emplace_back();
        after.emplace_back();
        ranks[item.rank].push_back(items.size() - 1);
        return items.size() - 1;
    }
    void link(std::size_t upper, std::size_t lower) {
        const bool isUpperPlace = items[upper].isPlace;
        const bool isLowerPlace = items[lower].isPlace;
        const double weight = isUpperPlace && isLowerPlace   ? placesWeight
                              : isUpperPlace || isLowerPlace ? boxAndPlaceWeight
                                                             : boxesWeight;
        after[upper].push_back({lower, weight});
        before[lower].push_back({upper, weight});
    }
};

Layers layersOf(const std::vector<BoxInRank>& boxes, const std::vector<std::pair<int, int>>& joins,
                pointf rankDirection) {
    int first = 0;
    int last = -1;
    for (const BoxInRank& box : boxes) {
        if (box.rank < 0)
            continue;
        first = last < 0 ? box.rank : std::min(first, box.rank);
        last = std::max(last, box.rank);
    }
    Layers layers;
    layers.ranks.resize(last < 0 ? 0 : static_cast<std::size_t>(last - first) + 1);
    const pointf across = acrossOf(rankDirection);
    const pointf alongRanks = alongOf(rankDirection);
    for (const BoxInRank& box : boxes)
        layers.itemOfBox.push_back(box.rank < 0
                                       ? noItem
                                       : layers.add({static_cast<std::size_t>(box.rank - first),
                                                     along(box.size, across) / 2,
                                                     along(box.size, alongRanks) / 2, false}));
    for (const auto& [tail, head] : joins) {
        std::vector<std::size_t>& places = layers.placesOfJoin.emplace_back();
        std::size_t previous = layers.itemOfBox[static_cast<std::size_t>(tail)];
        const std::size_t end = layers.itemOfBox[static_cast<std::size_t>(head)];
        for (std::size_t r = layers.items[previous].rank + 1; r < layers.items[end].rank; ++r) {
            places.push_back(layers.add({r, placeClearance, 0, true}));
            layers.link(previous, places.back());
            previous = places.back();
        }
        layers.link(previous, end);
    }
    return layers;
}

// Each item's order in its rank.
std::vector<double> ordersOf(const Layers& layers) {
    std::vector<double> order(layers.items.size());
    for (const std::vector<std::size_t>& rank : layers.ranks)
        for (std::size_t k = 0; k < rank.size(); ++k)
            order[rank[k]] = static_cast<double>(k);
    return order;
}

// `rank` sorted by the mean order of each item's links on one side; an item with none keeps its
// own order as its key, so that it stays near where it stood.
void sortByNeighbours(std::vector<std::size_t>& rank, const std::vector<std::vector<Link>>& links,
                      std::vector<double>& order) {
    std::vector<double> key(rank.size());
    for (std::size_t k = 0; k < rank.size(); ++k) {
        const std::vector<Link>& side = links[rank[k]];
        double sum = 0;
        for (const Link& link : side)
            sum += order[link.other];
        key[k] = side.empty() ? order[rank[k]] : sum / static_cast<double>(side.size());
    }
    std::vector<std::size_t> sorted(rank.size());
    std::iota(sorted.begin(), sorted.end(), 0);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](std::size_t a, std::size_t b) { return key[a] < key[b]; });
    std::vector<std::size_t> items(rank.size());
    for (std::size_t k = 0; k < rank.size(); ++k) {
        items[k] = rank[sorted[k]];
        order[items[k]] = static_cast<double>(k);
    }
    rank = std::move(items);
}

// The links between each rank and the next that cross, counted by the inversions of their lower
// ends once sorted by their upper ends, in a tree of counts over the lower rank.
long long crossingsOf(const Layers& layers, const std::vector<double>& order) {
    long long crossings = 0;
    for (std::size_t r = 0; r + 1 < layers.ranks.size(); ++r) {
        std::vector<std::pair<std::size_t, std::size_t>> links;
        for (const std::size_t upper : layers.ranks[r])
            for (const Link& link : layers.after[upper])
                links.emplace_back(static_cast<std::size_t>(order[upper]),
                                   static_cast<std::size_t>(order[link.other]));
        std::sort(links.begin(), links.end());
        std::vector<long long> counts(layers.ranks[r + 1].size() + 1, 0);
        for (std::size_t k = links.size(); k-- > 0;) {
            for (std::size_t at = links[k].second; at > 0; at &= at - 1)
                crossings += counts[at];
            for (std::size_t at = links[k].second + 1; at < counts.size(); at += at & (~at + 1))
                ++counts[at];
        }
    }
    return crossings;
}

// The ranks sorted round after round, down the ranks by the links before and back up by those
// after, keeping the order that crosses least.
void orderRanks(Layers& layers) {
    std::vector<double> order = ordersOf(layers);
    std::vector<std::vector<std::size_t>> best = layers.ranks;
    long long fewest = crossingsOf(layers, order);
    for (int round = 0; round < orderingRounds && fewest > 0; ++round) {
        for (std::size_t r = 1; r < layers.ranks.size(); ++r)
            sortByNeighbours(layers.ranks[r], layers.before, order);
        for (std::size_t r = layers.ranks.size(); r > 1; --r)
            sortByNeighbours(layers.ranks[r - 2], layers.after, order);
        const long long crossings = crossingsOf(layers, order);
        if (crossings < fewest) {
            fewest = crossings;
            best = layers.ranks;
        }
    }
    layers.ranks = std::move(best);
}

// The places nearest `targets`, by their weights, that keep their order and each `gaps[k]` past
// the one before: with each place less the gaps before it, that is the nearest rising sequence,
// which pooling neighbours that stand out of order finds in one pass.
std::vector<double> nearestInOrder(const std::vector<double>& targets,
                                   const std::vector<double>& weights,
                                   const std::vector<double>& gaps) {
    struct Pool {
        double weight;
        double sum;
        std::size_t size;
        double mean() const { return sum / weight; }
    };
    std::vector<double> offsets(targets.size(), 0);
    for (std::size_t k = 1; k < targets.size(); ++k)
        offsets[k] = offsets[k - 1] + gaps[k - 1];
    std::vector<Pool> pools;
    for (std::size_t k = 0; k < targets.size(); ++k) {
        pools.push_back({weights[k], weights[k] * (targets[k] - offsets[k]), 1});
        while (pools.size() > 1 && pools[pools.size() - 2].mean() >= pools.back().mean()) {
            const Pool last = pools.back();
            pools.pop_back();
            pools.back() = {pools.back().weight + last.weight, pools.back().sum + last.sum,
                            pools.back().size + last.size};
        }
    }
    std::vector<double> places;
    for (const Pool& pool : pools)
        for (std::size_t k = 0; k < pool.size; ++k)
            places.push_back(pool.mean() + offsets[places.size()]);
    return places;
}

// One rank's items placed nearest the weighted mean of their links on the sides given.
void placeRank(const Layers& layers, std::size_t r,
               const std::vector<const std::vector<std::vector<Link>>*>& sides, Spacing spacing,
               std::vector<double>& across) {
    const std::vector<std::size_t>& rank = layers.ranks[r];
    std::vector<double> targets;
    std::vector<double> weights;
    std::vector<double> gaps;
    for (std::size_t k = 0; k < rank.size(); ++k) {
        double weight = 0;
        double sum = 0;
        for (const auto* side : sides)
            for (const Link& link : (*side)[rank[k]]) {
                weight += link.weight;
                sum += link.weight * across[link.other];
            }
        targets.push_back(weight > 0 ? sum / weight : across[rank[k]]);
        weights.push_back(weight > 0 ? weight : restWeight);
        if (k > 0)
            gaps.push_back(layers.items[rank[k - 1]].halfAcross + layers.items[rank[k]].halfAcross +
                           spacing.nodeGap);
    }
    const std::vector<double> placed = nearestInOrder(targets, weights, gaps);
    for (std::size_t k = 0; k < rank.size(); ++k)
        across[rank[k]] = placed[k];
}

// Where across the ranks each item stands: first each rank side by side about the middle, then
// each moved towards its neighbours, rank by rank, down and up.
std::vector<double> placeAcross(const Layers& layers, Spacing spacing) {
    std::vector<double> across(layers.items.size(), 0);
    for (std::size_t r = 0; r < layers.ranks.size(); ++r)
        placeRank(layers, r, {}, spacing, across);
    const std::size_t ranks = layers.ranks.size();
    const auto sweep = [&](const std::vector<const std::vector<std::vector<Link>>*>& down,
                           const std::vector<const std::vector<std::vector<Link>>*>& up) {
        for (std::size_t r = 1; r < ranks; ++r)
            placeRank(layers, r, down, spacing, across);
        for (std::size_t r = ranks; r > 1; --r)
            placeRank(layers, r - 2, up, spacing, across);
    };
    for (int round = 0; round < placingRounds; ++round)
        sweep({&layers.before}, {&layers.after});
    sweep({&layers.before, &layers.after}, {&layers.before, &layers.after});
    return across;
}

// Where along the ranks each rank's middle lies, each rank as deep as its deepest box and the
// next a gap further on.
std::vector<double> placeAlong(const Layers& layers, Spacing spacing) {
    std::vector<double> halfDepths;
    for (const std::vector<std::size_t>& rank : layers.ranks) {
        double half = 0;
        for (const std::size_t item : rank)
            half = std::max(half, layers.items[item].halfAlong);
        halfDepths.push_back(half);
    }
    std::vector<double> middles;
    for (std::size_t r = 0; r < halfDepths.size(); ++r)
        middles.push_back(r == 0 ? halfDepths[0]
                                 : middles.back() + halfDepths[r - 1] + spacing.rankGap +
                                       halfDepths[r]);
    return middles;
}

}  // namespace

RankedMap orderedRanks(const std::vector<BoxInRank>& boxes,
                       const std::vector<std::pair<int, int>>& joins, Spacing spacing,
                       pointf rankDirection) {
    Layers layers = layersOf(boxes, joins, rankDirection);
    orderRanks(layers);
    const std::vector<double> across = placeAcross(layers, spacing);
    const std::vector<double> middles = placeAlong(layers, spacing);
    const pointf acrossRanks = acrossOf(rankDirection);
    const pointf alongRanks = alongOf(rankDirection);
    RankedMap ranked;
    std::vector<RankedMap::Spot> spotOf(layers.items.size());
    for (std::size_t r = 0; r < layers.ranks.size(); ++r) {
        std::vector<RankedMap::Standing>& standings = ranked.ranks.emplace_back();
        for (const std::size_t index : layers.ranks[r]) {
            const Item& item = layers.items[index];
            const pointf centre = pointAt(middles[r], across[index], rankDirection);
            const pointf half = item.halfAcross * acrossRanks + item.halfAlong * alongRanks;
            spotOf[index] = {r, standings.size()};
            standings.push_back(item.isPlace
                                    ? RankedMap::Standing{{centre, centre}, true}
                                    : RankedMap::Standing{{centre - half, centre + half}, false});
        }
    }
    for (std::size_t b = 0; b < boxes.size(); ++b)
        ranked.boxes.push_back(boxes[b].rank < 0 ? std::nullopt
                                                 : std::optional(spotOf[layers.itemOfBox[b]]));
    for (std::size_t j = 0; j < joins.size(); ++j) {
        RankedMap::Path& path = ranked.paths[joins[j]];
        path.tail = spotOf[layers.itemOfBox[static_cast<std::size_t>(joins[j].first)]];
        path.head = spotOf[layers.itemOfBox[static_cast<std::size_t>(joins[j].second)]];
        for (const std::size_t place : layers.placesOfJoin[j])
            path.places.push_back(spotOf[place]);
    }
    return ranked;
}

}  // namespace composed
