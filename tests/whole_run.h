// Running the built program on an input, reading back what it reported, and holding that report
// against two algorithms written here: a nested-call Kosaraju search that follows the documented
// order of the trace lines, and Tarjan's algorithm, which finds the same components another way.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "expected_transcript.h"
#include "launch.h"
#include "transcript/transcript.h"

using Lists = std::vector<std::vector<int>>;

struct ProgramRun {
    std::string output;
    int exitStatus = -1;  // -1 when the program did not exit by itself
    long peakMemoryKiB = 0;
};

inline std::string readFile(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A temporary file that is removed with its owner.
class TemporaryFile {
public:
    TemporaryFile() : fd(mkstemp(path)) {}
    ~TemporaryFile() {
        close(fd);
        unlink(path);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const char* name() const { return path; }

private:
    char path[32] = "/tmp/scc-test-XXXXXX";
    int fd;
};

// A folder of its own for a test's files, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder() { mkdtemp(path); }
    ~TemporaryFolder() { removeAll(path); }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    std::string name() const { return path; }
    std::string file(const std::string& entry) const { return std::string(path) + "/" + entry; }
    std::vector<std::string> entries() const { return entriesOf(path); }

private:
    static std::vector<std::string> entriesOf(const std::string& folder) {
        std::vector<std::string> names;
        DIR* const listing = opendir(folder.c_str());
        for (dirent* entry; listing != nullptr && (entry = readdir(listing)) != nullptr;)
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        if (listing != nullptr)
            closedir(listing);
        return names;
    }
    static void removeAll(const std::string& folder) {
        for (const std::string& name : entriesOf(folder)) {
            const std::string entry = folder + "/" + name;
            struct stat status {};
            if (lstat(entry.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
                removeAll(entry);
            else
                unlink(entry.c_str());
        }
        rmdir(folder.c_str());
    }

    char path[32] = "/tmp/scc-test-XXXXXX";
};

// Runs the program with the file at inputPath as its standard input. The peak memory is the
// child's, which includes what it shared with this process before the exec: keep this process
// small where it matters.
inline ProgramRun runProgramOn(const char* inputPath) {
    TemporaryFile output;
    const OpenFile in(inputPath, O_RDONLY), out(output.name(), O_WRONLY | O_TRUNC);
    const pid_t child = launch({SCC_PROGRAM}, {in.fd(), out.fd()});
    ProgramRun run;
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakMemoryKiB = usage.ru_maxrss;
    run.output = readFile(output.name());
    return run;
}

inline ProgramRun runProgram(const std::string& input) {
    TemporaryFile file;
    std::ofstream(file.name(), std::ios::binary) << input;
    return runProgramOn(file.name());
}

struct Analysis {
    std::vector<int> finishOrder;       // first pass, in finishing order
    std::vector<int> searchRoots;       // second pass, one per component
    std::vector<int> componentOf;       // per vertex
    std::vector<AnalysisEvent> events;  // both passes, every step, without their lines
};

// Kosaraju's search with nested calls, exactly as the trace lines describe it, with every step
// recorded and every edge looked at classified by when its target was reached and finished.
inline Analysis nestedKosaraju(const Lists& lists) {
    using Kind = AnalysisEvent::Kind;
    const int n = static_cast<int>(lists.size());
    Lists reversed(n);
    for (int from = 0; from < n; ++from)
        for (int to : lists[from])
            reversed[to].push_back(from);
    std::vector<int> firstEdgeOf(n + 1, 0);
    for (int v = 0; v < n; ++v)
        firstEdgeOf[v + 1] = firstEdgeOf[v] + static_cast<int>(lists[v].size());
    const auto edgeIndex = [&](int from, int to) {
        const auto at = std::find(lists[from].begin(), lists[from].end(), to);
        return firstEdgeOf[from] + static_cast<int>(at - lists[from].begin());
    };

    Analysis result;
    std::vector<int> reachedAt(n, -1);
    std::vector<bool> finished(n, false);
    int reachCount = 0;
    result.componentOf.assign(n, -1);
    int component = 0;
    const auto record = [&](Kind kind, int v, int edge = -1, EdgeKind edgeKind = EdgeKind::none) {
        result.events.push_back({kind, v, edge, edgeKind, -1});
    };
    std::function<void(const Lists&, int, int, bool)> search = [&](const Lists& graph, int v,
                                                                   int edge, bool stack) {
        reachedAt[v] = reachCount++;
        result.componentOf[v] = component;
        record(Kind::reach, v, edge, edge < 0 ? EdgeKind::none : EdgeKind::tree);
        for (int target : graph[v]) {
            const int cell = stack ? edgeIndex(target, v) : edgeIndex(v, target);
            if (reachedAt[target] < 0)
                search(graph, target, cell, stack);
            else
                record(Kind::passOver, v, cell,
                       !finished[target]                  ? EdgeKind::back
                       : reachedAt[target] > reachedAt[v] ? EdgeKind::forward
                                                          : EdgeKind::cross);
        }
        finished[v] = true;
        record(Kind::finish, v);
        if (stack)
            result.finishOrder.push_back(v);
    };
    record(Kind::reversal, -1);
    record(Kind::firstPass, -1);
    for (int v = 0; v < n; ++v) {
        if (reachedAt[v] >= 0)
            record(Kind::startReached, v);
        else
            search(reversed, v, -1, true);
    }

    record(Kind::secondPass, -1);
    reachedAt.assign(n, -1);
    finished.assign(n, false);
    reachCount = 0;
    result.componentOf.assign(n, -1);
    for (auto it = result.finishOrder.rbegin(); it != result.finishOrder.rend(); ++it) {
        if (reachedAt[*it] >= 0) {
            record(Kind::popReached, *it);
            continue;
        }
        record(Kind::popUnreached, *it);
        result.searchRoots.push_back(*it);
        search(lists, *it, -1, false);
        ++component;
    }
    record(Kind::report, -1);
    return result;
}

// Tarjan's algorithm: a component number per vertex, in an order of its own.
inline std::vector<int> tarjanComponents(const Lists& lists) {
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

// What a run said about its graph, as scc-draw's reader takes it: the reader knows the format
// of a transcript, and refuses one that is incomplete or that contradicts itself, which fails
// the test with the reader's own line.
inline RecordedRun readRun(const std::string& output) {
    try {
        return readTranscript(output);
    } catch (const TranscriptError& error) {
        ADD_FAILURE() << "the transcript cannot be read: " << error.what();
        return {};
    }
}

// The same event, wherever its line stands: the oracle knows no lines, which expectEventsOf
// holds apart.
inline bool operator==(const AnalysisEvent& a, const AnalysisEvent& b) {
    return a.kind == b.kind && a.vertex == b.vertex && a.edge == b.edge && a.edgeKind == b.edgeKind;
}

inline std::ostream& operator<<(std::ostream& out, const AnalysisEvent& event) {
    return out << "{kind " << static_cast<int>(event.kind) << ", vertex " << event.vertex
               << ", edge " << event.edge << ", edge kind " << static_cast<int>(event.edgeKind)
               << "}";
}

// The last line that an event of the analysis writes, or none; the report's is the last line
// of all.
inline std::string lineOf(const AnalysisEvent& event, bool isFirstPass, const RecordedRun& run) {
    using Kind = AnalysisEvent::Kind;
    // The transcript's lines are kept without their trailing blanks.
    const auto trimmed = [](std::string text) {
        return text.erase(text.find_last_not_of(' ') + 1);
    };
    switch (event.kind) {
    case Kind::reversal: return traceText::reversal;
    case Kind::firstPass: return traceText::firstPass;
    case Kind::finish: return isFirstPass ? traceText::pushing(event.vertex) : "";
    case Kind::secondPass: return trimmed(traceText::secondPass);
    case Kind::popUnreached: return traceText::phaseTwo(event.vertex);
    case Kind::report: return run.analysisLines.back();
    default: return "";
    }
}

// The reader's events are the oracle's, and each event that writes a line points at that line.
inline void expectEventsOf(const Analysis& expected, const RecordedRun& run) {
    ASSERT_EQ(run.events, expected.events);
    bool isFirstPass = true;
    for (const AnalysisEvent& event : run.events) {
        isFirstPass = isFirstPass && event.kind != AnalysisEvent::Kind::secondPass;
        const std::string line = lineOf(event, isFirstPass, run);
        if (line.empty()) {
            ASSERT_EQ(event.line, -1) << event;
            continue;
        }
        ASSERT_TRUE(event.line >= 0 && event.line < static_cast<int>(run.analysisLines.size()))
            << event;
        ASSERT_EQ(run.analysisLines[static_cast<std::size_t>(event.line)], line) << event;
    }
}

// Holds a run's report against the analysis of `lists`: the trace and the numbering exactly as
// the nested search gives them, the same components as Tarjan's, and the numbering's promises.
inline void expectAnalysisOf(const Lists& lists, const RecordedRun& run) {
    const int n = static_cast<int>(lists.size());
    ASSERT_EQ(run.vertexCount, n);
    const Analysis expected = nestedKosaraju(lists);
    ASSERT_EQ(run.finishOrder, expected.finishOrder);
    ASSERT_EQ(run.searchRoots, expected.searchRoots);
    ASSERT_EQ(run.componentOf, expected.componentOf);
    const int count = run.componentCount;
    ASSERT_EQ(count, static_cast<int>(expected.searchRoots.size()));
    expectEventsOf(expected, run);

    // Tarjan's components are the same sets, only numbered otherwise.
    const std::vector<int> tarjan = tarjanComponents(lists);
    const std::vector<int>& ids = run.componentOf;
    for (int u = 0; u < n; ++u)
        for (int v = 0; v < n; ++v)
            ASSERT_EQ(ids[u] == ids[v], tarjan[u] == tarjan[v]) << "vertices " << u << ", " << v;

    // Every id is used, and every edge between components leads to the lower number.
    std::vector<bool> used(count, false);
    for (int id : ids) {
        ASSERT_TRUE(id >= 0 && id < count);
        used[id] = true;
    }
    ASSERT_EQ(std::count(used.begin(), used.end(), false), 0);
    for (int from = 0; from < n; ++from)
        for (int to : lists[from])
            ASSERT_GE(ids[from], ids[to]) << "edge " << from << " -> " << to;
}
