// libFuzzer harness of scc-draw's transcript reader: each input is a transcript. A refusal is a
// TranscriptError; anything else escaping, a crash or a sanitizer report is a finding. Whatever
// the reader accepts must be a run that Kosaraju's two passes give on the graph it read, checked
// here from scratch: components that are exactly the sets of mutually reachable vertices, every
// edge between two of them leading to the lower number, the finish order of the first pass on
// the reversed graph, and each second-pass search started from the latest-finished vertex not
// yet in a component.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "transcript.h"

namespace {

using Lists = std::vector<std::vector<int>>;

void require(bool holds) {
    if (!holds)
        std::abort();
}

std::vector<bool> reachableFrom(const Lists& lists, int start) {
    std::vector<bool> reached(lists.size(), false);
    std::vector<int> toVisit{start};
    reached[start] = true;
    while (!toVisit.empty()) {
        const int v = toVisit.back();
        toVisit.pop_back();
        for (const int w : lists[v])
            if (!reached[w]) {
                reached[w] = true;
                toVisit.push_back(w);
            }
    }
    return reached;
}

// The first pass as nested calls, the way it reads in a textbook.
void finishFrom(const Lists& reversed, int v, std::vector<bool>& reached, std::vector<int>& order) {
    reached[v] = true;
    for (const int w : reversed[v])
        if (!reached[w])
            finishFrom(reversed, w, reached, order);
    order.push_back(v);
}

void checkRun(const RecordedRun& run) {
    const int n = run.vertexCount;
    const Lists& lists = run.lists;
    require(static_cast<int>(lists.size()) == n && static_cast<int>(run.componentOf.size()) == n);
    std::vector<bool> used(static_cast<std::size_t>(run.componentCount), false);
    for (const int c : run.componentOf) {
        require(c >= 0 && c < run.componentCount);
        used[c] = true;
    }
    for (const bool isUsed : used)
        require(isUsed);

    std::vector<std::vector<bool>> reaches;
    for (int v = 0; v < n; ++v)
        reaches.push_back(reachableFrom(lists, v));
    for (int u = 0; u < n; ++u) {
        for (int v = 0; v < n; ++v)
            require((reaches[u][v] && reaches[v][u]) == (run.componentOf[u] == run.componentOf[v]));
        for (const int v : lists[u])
            require(run.componentOf[u] >= run.componentOf[v]);
    }

    Lists reversed(lists.size());
    for (int u = 0; u < n; ++u)
        for (const int v : lists[u])
            reversed[v].push_back(u);
    std::vector<int> order;
    std::vector<bool> reached(lists.size(), false);
    for (int v = 0; v < n; ++v)
        if (!reached[v])
            finishFrom(reversed, v, reached, order);
    require(order == run.finishOrder);

    require(static_cast<int>(run.searchRoots.size()) == run.componentCount);
    std::vector<bool> placed(lists.size(), false);
    auto latest = order.rbegin();
    for (int c = 0; c < run.componentCount; ++c) {
        while (placed[*latest])
            ++latest;
        require(run.searchRoots[c] == *latest && run.componentOf[*latest] == c);
        for (int v = 0; v < n; ++v)
            if (run.componentOf[v] == c)
                placed[v] = true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RecordedRun run;
    try {
        run = readTranscript(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const TranscriptError&) {
        return 0;
    }
    checkRun(run);
    return 0;
}
