// The graphs the analysis is timed on, built directly with addEdge while the graph's messages
// are thrown away.
#pragma once

#include <iostream>
#include <memory>
#include <random>

#include "../tests/redirected_stream.h"

// Points std::cout at nothing for its lifetime.
class DiscardedOutput {
    DiscardingBuffer discarded;
    RedirectedStream redirected{std::cout, &discarded};
};

// `edges` random pairs over `vertices` vertices; the self-loops and repeats among them are
// refused, so the graph holds slightly fewer.
inline std::unique_ptr<Graph> randomGraph(int vertices, long edges) {
    DiscardedOutput quiet;
    auto g = std::make_unique<Graph>(vertices, true);
    std::mt19937 rng(7);
    for (long i = 0; i < edges; ++i)
        g->addEdge(static_cast<int>(rng() % vertices), static_cast<int>(rng() % vertices));
    return g;
}

// Edges i+1 -> i: the first pass nests as deep as the graph is large.
inline std::unique_ptr<Graph> chainGraph(int vertices) {
    auto g = std::make_unique<Graph>(vertices, true);
    for (int v = 0; v + 1 < vertices; ++v)
        g->addEdge(v + 1, v);
    return g;
}

inline long listEntries(const Graph& g) {
    long entries = 0;
    for (int v = 0; v < g.vertexCount(); ++v)
        for (const Node* cell = g.getAdjVertices(v); cell != nullptr; cell = cell->next)
            ++entries;
    return entries;
}
