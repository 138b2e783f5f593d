// Times the analysis against Boost.Graph's strong_components in pairs, one run of each in turn on
// the same graph, and reports the median of the pairs' ratios. On a shared machine whose speed
// drifts from one minute to the next, a pair sees the same machine, where two series of runs,
// even interleaved, may not.
//
// Usage: analysis_pairs [PAIRS [GRAPH]], GRAPH one of random100k, random1m and chain1m; all
// three by default, 15 pairs each.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/program_parts.h"

#include "boost_peer.h"
#include "graphs.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Run>
double nanosecondsOf(Run run) {
    const Clock::time_point start = Clock::now();
    run();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

void comparePairs(const char* name, const Graph& g, int pairs) {
    BoostPeer peer(g);
    auto analysis = [&] {
        DiscardedOutput quiet;
        const StronglyConnectedComponent scc(&g);
    };
    auto boost = [&] { peer.strongComponents(); };
    const double elements = static_cast<double>(g.vertexCount() + listEntries(g));
    analysis();  // the first run of each pays for pages the later ones find ready
    boost();
    std::vector<double> ours;
    std::vector<double> theirs;
    std::vector<double> ratios;
    for (int i = 0; i < pairs; ++i) {
        // Each goes first in every other pair, so that neither always finds the cache as the
        // other left it.
        const bool oursFirst = i % 2 == 0;
        const double first = oursFirst ? nanosecondsOf(analysis) : nanosecondsOf(boost);
        const double second = oursFirst ? nanosecondsOf(boost) : nanosecondsOf(analysis);
        ours.push_back((oursFirst ? first : second) / elements);
        theirs.push_back((oursFirst ? second : first) / elements);
        ratios.push_back(ours.back() / theirs.back());
    }
    std::printf("%-11s scc %6.1f ns  Boost %6.1f ns  ratio %.2f (pairs from %.2f to %.2f)\n", name,
                median(ours), median(theirs), median(ratios),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
}

}  // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 15;
    const std::string only = argc > 2 ? argv[2] : "";
    if (pairs < 1 ||
        (!only.empty() && only != "random100k" && only != "random1m" && only != "chain1m")) {
        std::fprintf(stderr, "usage: analysis_pairs [PAIRS [random100k|random1m|chain1m]]\n");
        return 2;
    }
    std::printf("median per vertex or edge of %d pairs\n", pairs);
    if (only.empty() || only == "random100k")
        comparePairs("random 100K", *randomGraph(100000, 400000), pairs);
    if (only.empty() || only == "random1m")
        comparePairs("random 1M", *randomGraph(1000000, 4000000), pairs);
    if (only.empty() || only == "chain1m")
        comparePairs("chain 1M", *chainGraph(1000000), pairs);
}
