// The map's ranks, against dot's own.

#include <graphviz/gvc.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "draw/draw_run.h"
#include "layout/laid_out.h"
#include "layout/ranking.h"
#include "picture/cgraph_text.h"
#include "picture/picture.h"

namespace {

// The ranks that the edges span, all together.
int totalLength(const std::vector<int>& ranks, const std::vector<RankedEdge>& edges) {
    int total = 0;
    for (const RankedEdge& e : edges)
        total += ranks[static_cast<std::size_t>(e.head)] - ranks[static_cast<std::size_t>(e.tail)];
    return total;
}

// dot's own ranks of the graph, as its layout leaves them. One context serves every layout, as
// in scc-draw: this Graphviz's text plugin keeps names from a context after it is freed.
std::vector<int> ranksByDot(GVC_t* context, int nodes, const std::vector<RankedEdge>& edges) {
    const GraphPointer graph(agopen(text("ranked"), Agdirected, nullptr));
    std::vector<Agnode_t*> made;
    made.reserve(static_cast<std::size_t>(nodes));
    for (int v = 0; v < nodes; ++v)
        made.push_back(agnode(graph.get(), text(std::to_string(v)), 1));
    for (const RankedEdge& e : edges) {
        Agedge_t* const edge = agedge(graph.get(), made[static_cast<std::size_t>(e.tail)],
                                      made[static_cast<std::size_t>(e.head)], nullptr, 1);
        set(edge, "minlen", std::to_string(e.minlen));
    }
    const LaidOut layout(context, graph.get(), "dot");
    EXPECT_TRUE(layout);
    std::vector<int> ranks;
    ranks.reserve(made.size());
    for (Agnode_t* node : made)
        ranks.push_back(ND_rank(node));
    return ranks;
}

// A source joined to the end of a long chain belongs next to it, not at the top where the
// longest paths put it: 5 + 1 rather than 5 + 5.
TEST(MapRanks, PutEachNodeWhereItsEdgesAreShortestInAll) {
    std::vector<RankedEdge> chain;
    chain.reserve(6);
    for (int v = 0; v < 5; ++v)
        chain.push_back({v, v + 1, 1});
    chain.push_back({6, 5, 1});
    const std::vector<int> ranks = tightestRanks(7, chain);
    EXPECT_EQ(ranks, (std::vector<int>{0, 1, 2, 3, 4, 5, 4}));
}

// On random graphs without cycles, with edges of least lengths 1 to 3 and parts that no edge
// joins, each edge at least its least length and all of them together as short as dot makes them.
TEST(MapRanks, AreAsShortInAllAsDotsOwnOnRandomGraphs) {
    const std::unique_ptr<GVC_t, decltype(&gvFreeContext)> context(gvContext(), &gvFreeContext);
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        const int nodes = std::uniform_int_distribution<int>(1, 60)(rng);
        std::vector<RankedEdge> edges;
        std::set<std::pair<int, int>> joined;
        for (int pair = std::uniform_int_distribution<int>(0, 2 * nodes)(rng); pair > 0; --pair) {
            const int a = static_cast<int>(rng() % static_cast<unsigned>(nodes));
            const int b = static_cast<int>(rng() % static_cast<unsigned>(nodes));
            if (a != b && joined.insert({std::min(a, b), std::max(a, b)}).second)
                edges.push_back({std::min(a, b), std::max(a, b), 1 + static_cast<int>(rng() % 3)});
        }
        const std::vector<int> ranks = tightestRanks(nodes, edges);
        for (const RankedEdge& e : edges)
            EXPECT_GE(
                ranks[static_cast<std::size_t>(e.head)] - ranks[static_cast<std::size_t>(e.tail)],
                e.minlen);
        EXPECT_EQ(totalLength(ranks, edges),
                  totalLength(ranksByDot(context.get(), nodes, edges), edges))
            << "round " << round << ", " << nodes << " nodes, " << edges.size() << " edges";
    }
}

// A map of thousands of boxes is ranked at once: each exchange of a tree edge shortens the whole,
// so that the exchanges come to an end. A graph of 8,000 nodes whose 12,000 edges join nearby
// nodes, as a map's mostly do, takes a third of a second; exchanging edges whose cut value is
// zero, which shortens nothing, takes it past fourteen.
TEST(MapRanks, OfThousandsOfNodesComeAtOnce) {
    constexpr int nodes = 8000;
    std::mt19937 rng(5);
    std::vector<RankedEdge> edges;
    std::set<std::pair<int, int>> joined;
    while (edges.size() < 3 * nodes / 2) {
        // Each edge to one of the next few nodes, as a map's edges mostly join nearby ranks.
        const int a = static_cast<int>(rng() % (nodes - 1));
        const int b = std::min(nodes - 1, a + 1 + static_cast<int>(rng() % 20));
        if (joined.insert({a, b}).second)
            edges.push_back({a, b, 1});
    }
    const auto started = std::chrono::steady_clock::now();
    const std::vector<int> ranks = tightestRanks(nodes, edges);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(ranks.size(), std::size_t{nodes});
    EXPECT_LT(took.count(), 3) << "ranking took " << took.count() << " s";
}

}  // namespace
