// Times the analysis alone, the constructor of StronglyConnectedComponent with its trace lines
// thrown away, next to Boost.Graph's strong_components on the same graph. The figure to compare
// is the time per vertex or edge; the two sizes of each kind show how it grows. The reversal is
// timed on its own too, for the A/Bs of what speeds it up.

#include <benchmark/benchmark.h>

#include <map>
#include <utility>

#include "../tests/program_parts.h"

#include "boost_peer.h"
#include "graphs.h"

namespace {

enum class Kind { random, chain };

// Each graph is built once and kept for all the benchmarks that use it.
const Graph& graph(Kind kind, int vertices) {
    static std::map<std::pair<Kind, int>, std::unique_ptr<Graph>> built;
    std::unique_ptr<Graph>& g = built[{kind, vertices}];
    if (!g)
        g = kind == Kind::random ? randomGraph(vertices, 4L * vertices) : chainGraph(vertices);
    return *g;
}

void reportTimePerElement(benchmark::State& state, const Graph& g) {
    state.counters["per_vertex_or_edge"] = benchmark::Counter(
        static_cast<double>(g.vertexCount() + listEntries(g)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void kosaraju(benchmark::State& state, Kind kind) {
    const Graph& g = graph(kind, static_cast<int>(state.range(0)));
    DiscardedOutput quiet;
    for (auto _ : state) {
        const StronglyConnectedComponent scc(&g);
        benchmark::DoNotOptimize(&scc);
    }
    reportTimePerElement(state, g);
}

void reversal(benchmark::State& state, Kind kind) {
    const Graph& g = graph(kind, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const std::unique_ptr<Graph> reversed = g.reverse();
        benchmark::DoNotOptimize(reversed.get());
    }
    reportTimePerElement(state, g);
}

void boostStrongComponents(benchmark::State& state, Kind kind) {
    const Graph& g = graph(kind, static_cast<int>(state.range(0)));
    BoostPeer peer(g);
    for (auto _ : state)
        benchmark::DoNotOptimize(peer.strongComponents());
    reportTimePerElement(state, g);
}

}  // namespace

BENCHMARK_CAPTURE(kosaraju, random, Kind::random)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reversal, random, Kind::random)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(boostStrongComponents, random, Kind::random)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(kosaraju, chain, Kind::chain)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(boostStrongComponents, chain, Kind::chain)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
