// Whole runs of the program on many random graphs, each analysis held against the nested-call
// search and Tarjan's algorithm.

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "whole_run.h"

namespace {

struct RandomGraph {
    int n;
    std::vector<std::pair<int, int>> pairs;
    std::string input;
};

// Pairs drawn mostly inside the graph, with ids just outside it, self-loops and repeats, one or
// two values to a line, then one of the ways of ending the entry phase.
RandomGraph randomGraph(std::mt19937& rng) {
    RandomGraph graph;
    graph.n = std::uniform_int_distribution<int>(0, 50)(rng);
    const int pairCount = std::uniform_int_distribution<int>(0, 3 * graph.n + 2)(rng);
    std::uniform_int_distribution<int> id(0, graph.n + 1);
    std::ostringstream input;
    input << graph.n << '\n';
    for (int i = 0; i < pairCount; ++i) {
        const int from = id(rng);
        const int to = rng() % 8 == 0 ? from : id(rng);
        graph.pairs.emplace_back(from, to);
        input << from << (rng() % 4 == 0 ? '\n' : ' ') << to << '\n';
    }
    const char* endings[] = {"-1 -1\n", "-1 0\n", "3 -2", ""};
    input << endings[rng() % 4];
    graph.input = input.str();
    return graph;
}

// The lists that a graph of n vertices holds after the given pairs: in range, no self-loop, no
// target twice, each list in acceptance order.
Lists acceptedLists(int n, const std::vector<std::pair<int, int>>& pairs) {
    Lists lists(n);
    for (const auto& [from, to] : pairs) {
        if (from >= n || to >= n || from == to)
            continue;
        std::vector<int>& list = lists[from];
        if (std::find(list.begin(), list.end(), to) == list.end())
            list.push_back(to);
    }
    return lists;
}

TEST(RandomGraphs, ComponentsAgreeWithNestedKosarajuAndTarjan) {
    std::mt19937 rng(20261220);
    for (int round = 0; round < 1500; ++round) {
        const RandomGraph graph = randomGraph(rng);
        SCOPED_TRACE("input:\n" + graph.input);
        const ProgramRun run = runProgram(graph.input);
        ASSERT_EQ(run.exitStatus, 0);

        const Lists lists = acceptedLists(graph.n, graph.pairs);
        const RecordedRun recorded = readRun(run.output);
        ASSERT_EQ(recorded.lists, lists);
        expectAnalysisOf(lists, recorded);
        if (HasFatalFailure())
            return;
    }
}

}  // namespace
