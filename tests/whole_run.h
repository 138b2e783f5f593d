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

#include "launch.h"
#include "transcript.h"

using Lists = std::vector<std::vector<int>>;

struct ProgramRun {
    std::string output;
    int exitStatus = -1;  // -1 when the program did not exit by itself
    long peakMemoryKiB = 0;
};

inline std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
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
    std::vector<int> finishOrder;  // first pass, in finishing order
    std::vector<int> searchRoots;  // second pass, one per component
    std::vector<int> componentOf;  // per vertex
};

// Kosaraju's search with nested calls, exactly as the trace lines describe it.
inline Analysis nestedKosaraju(const Lists& lists) {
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
            result.finishOrder.push_back(v);
    };
    for (int v = 0; v < n; ++v)
        if (!reached[v])
            search(reversed, v, true);

    reached.assign(n, false);
    result.componentOf.assign(n, -1);
    for (auto it = result.finishOrder.rbegin(); it != result.finishOrder.rend(); ++it) {
        if (reached[*it])
            continue;
        result.searchRoots.push_back(*it);
        search(lists, *it, false);
        ++component;
    }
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
