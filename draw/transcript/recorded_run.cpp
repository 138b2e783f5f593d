/*
 * Flattens the per-vertex lists into source and target pairs; a vertex with no targets adds none.
 */
#include "transcript/recorded_run.h"

std::vector<std::pair<int, int>> edgesOf(const RecordedRun& run) {
    std::vector<std::pair<int, int>> edges;
    for (std::size_t from = 0; from < run.lists.size(); ++from)
        for (const int to : run.lists[from])
            edges.emplace_back(static_cast<int>(from), to);
    return edges;
}
