// Peak memory per vertex and per edge, in the entry phase and at the analysis's peak, next to the
// least that the data needs: a list head per vertex and a cell per edge for each of the entered
// and the reversed graph, and a flag, an id and a stack entry per vertex for the analysis.
//
// Two graphs of a million vertices, with one and with four million random edges, are each built
// and analysed in a process of their own; the difference between them gives the cost of an edge,
// and what is left of the smaller one the cost of a vertex.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "../tests/program_parts.h"

#include "graphs.h"

namespace {

constexpr int vertices = 1000000;

double peakBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024;
}

struct Peaks {
    double edges = 0;     // list entries of the entered graph
    double entry = 0;     // bytes the entered graph added to the process's peak
    double analysis = 0;  // bytes its analysis added on top of that
};

// Measures in a child, whose peak starts small, and reports through a pipe.
Peaks measure(long pairs) {
    int channel[2];
    if (pipe(channel) != 0)
        std::abort();
    if (fork() == 0) {
        Peaks peaks;
        const double atStart = peakBytes();
        const std::unique_ptr<Graph> g = randomGraph(vertices, pairs);
        peaks.edges = static_cast<double>(g->cellCount());
        peaks.entry = peakBytes() - atStart;
        {
            DiscardedOutput quiet;
            const StronglyConnectedComponent scc(g.get());
        }
        peaks.analysis = peakBytes() - atStart - peaks.entry;
        if (write(channel[1], &peaks, sizeof peaks) != sizeof peaks)
            std::abort();
        _exit(0);
    }
    Peaks peaks;
    if (read(channel[0], &peaks, sizeof peaks) != sizeof peaks)
        std::abort();
    wait(nullptr);
    return peaks;
}

// Bytes per vertex and per edge that explain both measurements.
struct Rates {
    double perVertex;
    double perEdge;
};

Rates ratesOf(double sparse, double sparseEdges, double dense, double denseEdges) {
    const double perEdge = (dense - sparse) / (denseEdges - sparseEdges);
    return {(sparse - perEdge * sparseEdges) / vertices, perEdge};
}

}  // namespace

int main() {
    const Peaks sparse = measure(1L * vertices);
    const Peaks dense = measure(4L * vertices);
    const Rates entry = ratesOf(sparse.entry, sparse.edges, dense.entry, dense.edges);
    const Rates analysis = ratesOf(sparse.analysis, sparse.edges, dense.analysis, dense.edges);

    // A list head and a cell, as the graph counts them.
    const auto head = static_cast<double>(AdjacencyLists::bytesFor(1));
    const double cell = sizeof(Node);
    // The flag as the program counts it, an id and a stack entry.
    const double analysisArrays =
        StronglyConnectedComponent::flagBytesPerVertex + sizeof(int) + sizeof(int);
    std::printf("%-22s %18s %18s\n", "bytes", "per vertex", "per edge");
    std::printf("%-22s %8.1f (min %4.0f) %8.1f (min %4.0f)\n", "entry phase", entry.perVertex, head,
                entry.perEdge, cell);
    std::printf("%-22s %8.1f (min %4.0f) %8.1f (min %4.0f)\n", "analysis, added",
                analysis.perVertex, head + analysisArrays, analysis.perEdge, cell);
    std::printf("%-22s %8.1f (min %4.0f) %8.1f (min %4.0f)\n", "whole run at its peak",
                entry.perVertex + analysis.perVertex, 2 * head + analysisArrays,
                entry.perEdge + analysis.perEdge, 2 * cell);

    const double peak = dense.entry + dense.analysis;
    const double least = vertices * (2 * head + analysisArrays) + dense.edges * 2 * cell;
    std::printf(
        "1,000,000 vertices, %.0f edges: peak %.0f MiB, %.2f times the least its data needs\n",
        dense.edges, peak / (1 << 20), peak / least);
    return 0;
}
