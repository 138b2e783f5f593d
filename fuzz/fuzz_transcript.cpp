// libFuzzer harness of scc-draw's transcript reader: each input is a transcript. A refusal is a
// TranscriptError; anything else escaping, a crash or a sanitizer report is a finding. Whatever
// the reader accepts must be a run that Kosaraju's two passes give on the graph it read, checked
// here from scratch: components that are exactly the sets of mutually reachable vertices, every
// edge between two of them leading to the lower number, the finish order of the first pass on
// the reversed graph, and each second-pass search started from the latest-finished vertex not
// yet in a component. And the entry as the printouts show it, read here on their own: each one
// the lists before it, with one edge added at the end of a list where its pair was not refused
// (the line before it is then the prompt's, not the empty line after a refusal), never a
// self-loop or a target listed twice; the last one the graph read.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "transcript/transcript.h"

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
    reaches.reserve(static_cast<std::size_t>(n));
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

std::string_view trimmed(std::string_view line) {
    const std::size_t end = line.find_last_not_of(" \t\r");
    return line.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

// "v-> a, b," read plainly, numbers and all.
std::vector<int> targetsOf(std::string_view line) {
    std::istringstream rest(std::string(line.substr(line.find("->") + 2)));
    std::vector<int> targets;
    for (int target; rest >> target; rest.ignore(1))
        targets.push_back(target);
    return targets;
}

void checkPrintouts(std::string_view transcript, const RecordedRun& run) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < transcript.size();) {
        const std::size_t end = std::min(transcript.find('\n', start), transcript.size());
        lines.push_back(trimmed(transcript.substr(start, end - start)));
        start = end + 1;
    }
    Lists shown(static_cast<std::size_t>(run.vertexCount));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i] != "Adjacencies: All Vertices and their respective adj lists:")
            continue;
        const bool isRefused = lines[i - 1].empty();
        Lists next;
        for (int v = 0; v < run.vertexCount; ++v)
            next.push_back(targetsOf(lines[i + 1 + static_cast<std::size_t>(v)]));
        int added = 0;
        for (std::size_t v = 0; v < next.size(); ++v) {
            require(next[v].size() == shown[v].size() || next[v].size() == shown[v].size() + 1);
            require(std::equal(shown[v].begin(), shown[v].end(), next[v].begin()));
            if (next[v].size() == shown[v].size())
                continue;
            ++added;
            const int target = next[v].back();
            require(target >= 0 && target < run.vertexCount && target != static_cast<int>(v));
            require(std::count(shown[v].begin(), shown[v].end(), target) == 0);
        }
        require(added == (isRefused ? 0 : 1));
        shown = next;
    }
    require(shown == run.lists);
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
    checkPrintouts(std::string_view(reinterpret_cast<const char*>(data), size), run);
    return 0;
}
