// Peak memory of the graph of a million vertices and four million random edges, and of its
// analysis, each against the bytes that its lists and arrays need.

#include <sys/resource.h>

#include <cstdio>

#define main sccMain
#include "../main.cpp"
#undef main

#include "graphs.h"

namespace {

double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

constexpr double mebibyte = 1024.0 * 1024.0;

}  // namespace

int main() {
    const double atStart = peakMiB();
    const int vertices = 1000000;
    const std::unique_ptr<Graph> g = randomGraph(vertices, 4L * vertices);
    const double withGraph = peakMiB();
    const long entries = listEntries(*g);
    {
        DiscardedOutput quiet;
        const StronglyConnectedComponent scc(g.get());
    }
    const double withAnalysis = peakMiB();

    // The cells of a graph, and its head, tail and ascending flag per list; the analysis adds the
    // reversed graph, which has as many of each, a flag and an id per vertex, and at worst every
    // vertex on its stack and in its search frames.
    const double graphBytes = static_cast<double>(entries) * sizeof(Node) +
                              vertices * (2.0 * sizeof(Node*) + 1.0 / 8);
    const double analysisBytes = graphBytes + vertices / 8.0 + vertices * sizeof(int) * 2.0 +
                                 vertices * (sizeof(int) + sizeof(const Node*));
    std::printf("graph of %d vertices and %ld edges: peak %.0f MiB for %.0f MiB of cells and list ends\n",
                vertices, entries, withGraph - atStart, graphBytes / mebibyte);
    std::printf("its analysis: %.0f MiB more at the peak, for at most %.0f MiB of lists and arrays\n",
                withAnalysis - withGraph, analysisBytes / mebibyte);
    return 0;
}
