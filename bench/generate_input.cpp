// Writes a console session for the benchmarks: a node count, edge pairs, the ending pair.
//   generate_input random NODES PAIRS SEED   random pairs, with repeats, self-loops and ids
//                                            just outside the graph
//   generate_input chain NODES               edges i+1 -> i
//   generate_input star NODES                edges 0 -> i
// The same arguments always give the same bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

namespace {

void writePair(long long from, long long to) { std::printf("%lld %lld\n", from, to); }

void randomPairs(long long nodes, long long pairs, unsigned seed) {
    std::mt19937 rng(seed);
    // Raw draws, not a distribution, so that every standard library gives the same sequence.
    const auto below = [&rng](long long bound) { return static_cast<long long>(rng() % bound); };
    std::vector<std::pair<long long, long long>> written;
    for (long long i = 0; i < pairs; ++i) {
        const long long kind = below(100);
        long long from = below(nodes);
        long long to = below(nodes);
        if (kind < 3)
            to = nodes + below(3);  // out of range
        else if (kind < 6)
            to = from;  // self-loop
        else if (kind < 10 && !written.empty())
            std::tie(from, to) = written[below(static_cast<long long>(written.size()))];  // repeat
        written.emplace_back(from, to);
        writePair(from, to);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: generate_input random NODES PAIRS SEED | chain NODES | star NODES\n");
        return 2;
    }
    const long long nodes = std::atoll(argv[2]);
    std::printf("%lld\n", nodes);
    if (std::strcmp(argv[1], "random") == 0 && argc == 5) {
        randomPairs(nodes, std::atoll(argv[3]), static_cast<unsigned>(std::atoll(argv[4])));
    } else if (std::strcmp(argv[1], "chain") == 0) {
        for (long long v = 0; v + 1 < nodes; ++v)
            writePair(v + 1, v);
    } else if (std::strcmp(argv[1], "star") == 0) {
        for (long long v = 1; v < nodes; ++v)
            writePair(0, v);
    } else {
        std::fprintf(stderr, "unknown input kind %s\n", argv[1]);
        return 2;
    }
    std::printf("-1 -1\n");
    return 0;
}
