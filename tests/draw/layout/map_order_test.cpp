// The map's ranks as the program orders and places them, read back from where each box and place
// stands: in order and apart in its rank, its joins' places one in each rank between, and fewer
// crossings than the order it started from.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "layout/composed/geometry.h"
#include "layout/composed/map_order.h"

namespace {

using composed::BoxInRank;
using composed::RankedMap;

constexpr composed::Spacing spacing{18, 36};
const pointf downwards{0, -1};

double acrossAt(const RankedMap& map, RankedMap::Spot spot, pointf rankDirection) {
    return composed::along(composed::centreOf(map.at(spot).outline),
                           composed::acrossOf(rankDirection));
}

// The spots of a join's path, from its tail to its head.
std::vector<RankedMap::Spot> spotsAlong(const RankedMap::Path& path) {
    std::vector<RankedMap::Spot> spots{path.tail};
    spots.insert(spots.end(), path.places.begin(), path.places.end());
    spots.push_back(path.head);
    return spots;
}

// The pieces of the joins between each rank and the next that cross, pair by pair, with each
// spot's place across given by `across`.
template <typename Across>
long long crossingsOf(const RankedMap& map, Across across) {
    std::vector<std::vector<std::pair<double, double>>> pieces(map.ranks.size());
    for (const auto& [pair, path] : map.paths) {
        const std::vector<RankedMap::Spot> spots = spotsAlong(path);
        for (std::size_t k = 0; k + 1 < spots.size(); ++k)
            pieces[spots[k].rank].emplace_back(across(spots[k]), across(spots[k + 1]));
    }
    long long crossings = 0;
    for (const auto& rank : pieces)
        for (std::size_t a = 0; a < rank.size(); ++a)
            for (std::size_t b = a + 1; b < rank.size(); ++b)
                if ((rank[a].first - rank[b].first) * (rank[a].second - rank[b].second) < 0)
                    ++crossings;
    return crossings;
}

// A random map of `boxes` boxes over `ranks` ranks, some of them lone, and joins from a rank to
// a later one, each pair once.
std::pair<std::vector<BoxInRank>, std::vector<std::pair<int, int>>> randomMap(int boxes, int ranks,
                                                                              unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<BoxInRank> map;
    map.reserve(static_cast<std::size_t>(boxes));
    for (int b = 0; b < boxes; ++b)
        map.push_back(
            {static_cast<int>(rng() % static_cast<unsigned>(ranks)),
             {static_cast<double>(20 + rng() % 200), static_cast<double>(20 + rng() % 200)}});
    std::vector<std::pair<int, int>> joins;
    std::vector<bool> isJoined(static_cast<std::size_t>(boxes), false);
    for (int j = 0; j < 2 * boxes; ++j) {
        const int tail = static_cast<int>(rng() % static_cast<unsigned>(boxes));
        const int head = static_cast<int>(rng() % static_cast<unsigned>(boxes));
        if (map[static_cast<std::size_t>(tail)].rank < map[static_cast<std::size_t>(head)].rank &&
            std::find(joins.begin(), joins.end(), std::pair{tail, head}) == joins.end()) {
            joins.emplace_back(tail, head);
            isJoined[static_cast<std::size_t>(tail)] = isJoined[static_cast<std::size_t>(head)] =
                true;
        }
    }
    std::sort(joins.begin(), joins.end());
    for (std::size_t b = 0; b < map.size(); ++b)
        if (!isJoined[b])
            map[b].rank = -1;
    return {map, joins};
}

TEST(MapOrder, UncrossesTwoJoinsThatTheBoxesOwnOrderCrosses) {
    const std::vector<BoxInRank> boxes = {
        {0, {40, 30}}, {0, {40, 30}}, {1, {40, 30}}, {1, {40, 30}}};
    const RankedMap map = composed::orderedRanks(boxes, {{0, 3}, {1, 2}}, spacing, downwards);
    const auto across = [&](std::size_t b) { return acrossAt(map, *map.boxes[b], downwards); };
    EXPECT_GT((across(0) - across(1)) * (across(3) - across(2)), 0);
}

TEST(MapOrder, KeepsALongJoinsPlacesOneInEachRankBetweenInLineWithItsEnds) {
    for (const pointf direction : {pointf{0, -1}, pointf{1, 0}, pointf{0, 1}, pointf{-1, 0}}) {
        const std::vector<BoxInRank> boxes = {{0, {60, 30}}, {3, {80, 50}}};
        const RankedMap map = composed::orderedRanks(boxes, {{0, 1}}, spacing, direction);
        const RankedMap::Path& path = map.paths.at({0, 1});
        ASSERT_EQ(path.places.size(), 2u);
        const double tailAcross = acrossAt(map, path.tail, direction);
        for (std::size_t k = 0; k < path.places.size(); ++k) {
            EXPECT_EQ(path.places[k].rank, k + 1);
            EXPECT_TRUE(map.at(path.places[k]).isPlace);
            EXPECT_NEAR(acrossAt(map, path.places[k], direction), tailAcross, 1e-6);
        }
        EXPECT_NEAR(acrossAt(map, path.head, direction), tailAcross, 1e-6);
        // The head's rank lies further on along the ranks, past the ranks' gaps.
        const boxf tail = map.at(path.tail).outline;
        const boxf head = map.at(path.head).outline;
        EXPECT_GE(composed::nearSideOf(head, direction) - composed::farSideOf(tail, direction),
                  3 * spacing.rankGap - 1e-6);
    }
}

TEST(MapOrder, OnRandomMapsKeepsEveryRankInOrderApartAndCrossesLessThanAtFirst) {
    for (const pointf direction : {pointf{0, -1}, pointf{1, 0}}) {
        for (unsigned seed = 1; seed <= 5; ++seed) {
            const auto [boxes, joins] = randomMap(300, 8, seed);
            const RankedMap map = composed::orderedRanks(boxes, joins, spacing, direction);
            const std::string what = "seed " + std::to_string(seed);
            for (std::size_t b = 0; b < boxes.size(); ++b) {
                ASSERT_EQ(map.boxes[b].has_value(), boxes[b].rank >= 0) << what;
                if (!map.boxes[b])
                    continue;
                const boxf outline = map.at(*map.boxes[b]).outline;
                EXPECT_NEAR(outline.UR.x - outline.LL.x, boxes[b].size.x, 1e-6) << what;
                EXPECT_NEAR(outline.UR.y - outline.LL.y, boxes[b].size.y, 1e-6) << what;
            }
            const pointf across = composed::acrossOf(direction);
            for (const auto& rank : map.ranks)
                for (std::size_t k = 1; k < rank.size(); ++k)
                    EXPECT_GE(composed::along(rank[k].outline.LL, across) -
                                  composed::along(rank[k - 1].outline.UR, across),
                              spacing.nodeGap - 1e-6)
                        << what << ", order " << k;
            // The order it started from: each rank's boxes in the boxes' order, then the places
            // of the joins in the joins' order.
            std::map<std::pair<std::size_t, std::size_t>, double> firstOrder;
            std::vector<double> inRank(map.ranks.size(), 0);
            for (std::size_t b = 0; b < boxes.size(); ++b)
                if (map.boxes[b])
                    firstOrder[{map.boxes[b]->rank, map.boxes[b]->order}] =
                        inRank[map.boxes[b]->rank]++;
            for (const auto& join : joins) {
                const RankedMap::Path& path = map.paths.at(join);
                ASSERT_EQ(path.places.size(), path.head.rank - path.tail.rank - 1) << what;
                for (std::size_t k = 0; k < path.places.size(); ++k) {
                    ASSERT_EQ(path.places[k].rank, path.tail.rank + 1 + k) << what;
                    firstOrder[{path.places[k].rank, path.places[k].order}] =
                        inRank[path.places[k].rank]++;
                }
            }
            const long long atFirst = crossingsOf(map, [&](RankedMap::Spot spot) {
                return firstOrder.at({spot.rank, spot.order});
            });
            const long long now = crossingsOf(
                map, [&](RankedMap::Spot spot) { return acrossAt(map, spot, direction); });
            EXPECT_LT(now, atFirst / 2) << what;
        }
    }
}

}  // namespace
