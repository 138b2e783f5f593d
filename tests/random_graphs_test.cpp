// Whole runs of the program on many random graphs, each held against two algorithms written
// here: a nested-call Kosaraju search that follows the documented order of the trace lines, and
// Tarjan's algorithm, which finds the same components in another way.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Lists = std::vector<std::vector<int>>;

struct ProgramRun {
    std::string output;
    int exitStatus;
};

ProgramRun runProgram(const std::string& input) {
    char inputPath[] = "/tmp/scc-input-XXXXXX";
    const int fd = mkstemp(inputPath);
    if (fd < 0 || write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        ADD_FAILURE() << "cannot write the input file";
    close(fd);

    const std::string command = std::string("'") + SCC_PROGRAM + "' < " + inputPath;
    FILE* pipe = popen(command.c_str(), "r");
    ProgramRun run{"", -1};
    char buffer[65536];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    unlink(inputPath);
    return run;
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

struct Analysis {
    std::vector<int> pushes;       // first pass, in finishing order
    std::vector<int> starts;       // second pass, one per component
    std::vector<int> componentOf;  // per vertex
};

// Kosaraju's search with nested calls, exactly as the trace lines describe it.
Analysis nestedKosaraju(const Lists& lists) {
    const int n = static_cast<int>(lists.size());
    Lists reversed(n);
    for (int from = 0; from < n; ++from)
        for (int to : lists[from])
            reversed[to].push_back(from);

    Analysis result;
    std::vector<bool> reached(n, false);
    result.componentOf.assign(n, -1);
    int component = 0;
    std::function<void(const Lists&, int, bool)> search = [&](const Lists& graph, int v, bool stack) {
        reached[v] = true;
        result.componentOf[v] = component;
        for (int target : graph[v])
            if (!reached[target])
                search(graph, target, stack);
        if (stack)
            result.pushes.push_back(v);
    };
    for (int v = 0; v < n; ++v)
        if (!reached[v])
            search(reversed, v, true);

    reached.assign(n, false);
    result.componentOf.assign(n, -1);
    for (auto it = result.pushes.rbegin(); it != result.pushes.rend(); ++it) {
        if (reached[*it])
            continue;
        result.starts.push_back(*it);
        search(lists, *it, false);
        ++component;
    }
    return result;
}

// Tarjan's algorithm: a component number per vertex, in an order of its own.
std::vector<int> tarjanComponents(const Lists& lists) {
    const int n = static_cast<int>(lists.size());
    std::vector<int> index(n, -1), lowLink(n, 0), componentOf(n, -1), stack;
    std::vector<bool> onStack(n, false);
    int nextIndex = 0, components = 0;
    std::function<void(int)> connect = [&](int v) {
        index[v] = lowLink[v] = nextIndex++;
        stack.push_back(v);
        onStack[v] = true;
        for (int w : lists[v]) {
            if (index[w] < 0) {
                connect(w);
                lowLink[v] = std::min(lowLink[v], lowLink[w]);
            } else if (onStack[w]) {
                lowLink[v] = std::min(lowLink[v], index[w]);
            }
        }
        if (lowLink[v] != index[v])
            return;
        for (int w = -1; w != v;) {
            w = stack.back();
            stack.pop_back();
            onStack[w] = false;
            componentOf[w] = components;
        }
        ++components;
    };
    for (int v = 0; v < n; ++v)
        if (index[v] < 0)
            connect(v);
    return componentOf;
}

struct Report {
    Lists lastPrintout;  // empty when no pair was printed
    Analysis analysis;
    int componentCount = -1;
};

bool startsWith(const std::string& line, const std::string& prefix) {
    return line.compare(0, prefix.size(), prefix) == 0;
}

// Reads back what the program said: the last adjacency printout, the trace lines, the report.
Report parseOutput(const std::string& output, int n) {
    std::vector<std::string> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);

    const std::string pushPrefix = "dfsSCC() pushing ";
    const std::string startPrefix = "constructor phase 2:  getting reading to call dfs on vid = ";
    const std::string countPrefix = "This graph has ";
    Report report;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line == "Adjacencies: All Vertices and their respective adj lists:") {
            report.lastPrintout.assign(n, {});
            for (int v = 0; v < n; ++v) {
                std::istringstream cells(lines.at(i + 1 + v).substr(std::to_string(v).size() + 3));
                for (int target; cells >> target; cells.ignore(1))
                    report.lastPrintout[v].push_back(target);
            }
        } else if (startsWith(line, pushPrefix)) {
            report.analysis.pushes.push_back(std::stoi(line.substr(pushPrefix.size())));
        } else if (startsWith(line, startPrefix)) {
            report.analysis.starts.push_back(std::stoi(line.substr(startPrefix.size())));
        } else if (startsWith(line, countPrefix)) {
            report.componentCount = std::stoi(line.substr(countPrefix.size()));
        } else if (line == std::string(71, '-')) {
            for (int v = 0; v < n; ++v) {
                const std::string& entry = lines.at(i + 1 + v);
                EXPECT_EQ(entry.substr(0, entry.find(" : ")), std::to_string(v));
                report.analysis.componentOf.push_back(std::stoi(entry.substr(entry.find(" : ") + 3)));
            }
            EXPECT_EQ(lines.size(), i + 1 + n) << "lines after the report";
        }
    }
    return report;
}

struct RandomGraph {
    int n;
    std::vector<std::pair<int, int>> pairs;
    std::string input;
};

// Pairs drawn mostly inside the graph, with ids just outside it, self-loops and repeats, one or
// two to a line, then one of the ways of ending the entry phase.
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

TEST(RandomGraphs, ComponentsAgreeWithNestedKosarajuAndTarjan) {
    std::mt19937 rng(20261220);
    for (int round = 0; round < 1500; ++round) {
        const RandomGraph graph = randomGraph(rng);
        SCOPED_TRACE("input:\n" + graph.input);
        const ProgramRun run = runProgram(graph.input);
        ASSERT_EQ(run.exitStatus, 0);

        const Lists lists = acceptedLists(graph.n, graph.pairs);
        const Report report = parseOutput(run.output, graph.n);
        if (!graph.pairs.empty()) {
            ASSERT_EQ(report.lastPrintout, lists);
        }

        const Analysis expected = nestedKosaraju(lists);
        ASSERT_EQ(report.analysis.pushes, expected.pushes);
        ASSERT_EQ(report.analysis.starts, expected.starts);
        ASSERT_EQ(report.analysis.componentOf, expected.componentOf);
        const int count = report.componentCount;
        ASSERT_EQ(count, static_cast<int>(expected.starts.size()));

        // Tarjan's components are the same sets, only numbered otherwise.
        const std::vector<int> tarjan = tarjanComponents(lists);
        const std::vector<int>& ids = report.analysis.componentOf;
        for (int u = 0; u < graph.n; ++u)
            for (int v = 0; v < graph.n; ++v)
                ASSERT_EQ(ids[u] == ids[v], tarjan[u] == tarjan[v]) << "vertices " << u << ", " << v;

        // Every id is used, and every edge between components leads to the lower number.
        std::vector<bool> used(count, false);
        for (int id : ids) {
            ASSERT_TRUE(id >= 0 && id < count);
            used[id] = true;
        }
        ASSERT_EQ(std::count(used.begin(), used.end(), false), 0);
        for (int from = 0; from < graph.n; ++from)
            for (int to : lists[from])
                ASSERT_GE(ids[from], ids[to]) << "edge " << from << " -> " << to;
    }
}

}  // namespace
