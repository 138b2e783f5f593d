// The graph and the analysis used directly: what a console run never reaches (direct addAdj
// calls, undirected graphs, lookups outside the graph, a search started outside it) and graphs
// far larger than anyone would type, searched on a deliberately small stack.

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "expected_transcript.h"
#include "program_parts.h"

// The memory check's parts and the output buffer are tested one by one.
using namespace machinery;

#include "redirected_stream.h"

namespace {

// Takes over std::cout for its lifetime and keeps what is written to it.
class CapturedOutput {
public:
    // What has been written since the last call.
    std::string take() {
        std::string text = captured.str();
        captured.str("");
        return text;
    }

private:
    std::ostringstream captured;
    RedirectedStream redirected{std::cout, captured.rdbuf()};
};

using Lists = std::vector<std::vector<int>>;

Lists listsOf(const Graph& g) {
    Lists lists(g.vertexCount());
    for (int v = 0; v < g.vertexCount(); ++v)
        for (const Node* cell = g.getAdjVertices(v); cell != nullptr; cell = cell->next)
            lists[v].push_back(cell->id);
    return lists;
}

// Compares two long texts and, where they differ, shows the first difference rather than both.
void expectSameText(const std::string& expected, const std::string& actual) {
    const auto mismatch =
        std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    if (mismatch.first == expected.end() && mismatch.second == actual.end())
        return;
    const auto offset = static_cast<std::size_t>(mismatch.first - expected.begin());
    const std::size_t from = offset < 40 ? 0 : offset - 40;
    ADD_FAILURE() << "texts differ at byte " << offset << " (sizes " << expected.size() << " and "
                  << actual.size() << ")\nexpected: ..." << expected.substr(from, 80)
                  << "\nactual:   ..." << actual.substr(from, 80);
}

TEST(GraphRefusal, WritesItsLineAndChangesNothing) {
    struct Case {
        std::function<void(Graph&)> call;
        std::string expectedLine;
    };
    const Case cases[] = {
        {[](Graph& g) { g.addEdge(7, 7); }, "AddEdge: edge 7, 7is out of bounds 0, 4. Abort.\n"},
        {[](Graph& g) { g.addEdge(-1, 3); }, "AddEdge: edge -1, 3is out of bounds 0, 4. Abort.\n"},
        {[](Graph& g) { g.addEdge(1, 5); }, "AddEdge: edge 1, 5is out of bounds 0, 4. Abort.\n"},
        {[](Graph& g) { g.addEdge(2, 2); },
         "AddEdge: edge 2, 2is a self-referencing loop. Abort.\n"},
        {[](Graph& g) { g.addAdj(1, 5); }, "addAdj: edge 1, 5 is out of bounds 0, 4. Abort.\n"},
        {[](Graph& g) { g.addAdj(-1, 0); }, "addAdj: edge -1, 0 is out of bounds 0, 4. Abort.\n"},
    };
    for (const Case& c : cases) {
        Graph g(5, true);
        CapturedOutput output;
        c.call(g);
        EXPECT_EQ(output.take(), c.expectedLine);
        EXPECT_EQ(listsOf(g), Lists(5));
        EXPECT_EQ(g.edgeCount(), 0);
    }
}

TEST(GraphWithoutVertices, RefusesEveryEdgeAndPrintsOnlyItsHeading) {
    Graph g(0, true);
    CapturedOutput output;
    g.addEdge(0, 0);
    g.printAdj();
    EXPECT_EQ(output.take(),
              "AddEdge: edge 0, 0is out of bounds 0, -1. Abort.\n"
              "\nAdjacencies: All Vertices and their respective adj lists:\n");
    EXPECT_EQ(g.edgeCount(), 0);
}

TEST(DirectedGraph, ListsAnEdgeUnderItsSourceInEntryOrder) {
    Graph g(4, true);
    CapturedOutput output;
    g.addEdge(0, 2);
    g.addEdge(0, 1);
    g.printAdj();
    EXPECT_EQ(output.take(),
              "\nAdjacencies: All Vertices and their respective adj lists:\n"
              "0-> 2, 1, \n"
              "1-> \n"
              "2-> \n"
              "3-> \n");
}

TEST(DirectedGraph, RefusesARepeatedEdgeButCountsIt) {
    Graph g(2, true);
    CapturedOutput output;
    g.addEdge(0, 1);
    g.addEdge(0, 1);
    EXPECT_EQ(output.take(),
              "addAdj(): duplicate adjacency 1 already exists for 0. Ignorning add for 1\n");
    EXPECT_EQ(listsOf(g), (Lists{{1}, {}}));
    EXPECT_EQ(g.edgeCount(), 2);
}

TEST(DirectedGraph, RefusesARepeatWhereverItStandsInTheList) {
    const std::vector<int> entryOrders[] = {{1, 2, 3}, {3, 1, 2}, {2, 3, 1}, {1, 3, 2}};
    for (const std::vector<int>& order : entryOrders) {
        Graph g(5, true);
        for (int target : order)
            g.addEdge(0, target);
        CapturedOutput output;
        for (int target : order) {
            g.addEdge(0, target);
            EXPECT_EQ(output.take(), "addAdj(): duplicate adjacency " + std::to_string(target) +
                                         " already exists for 0. Ignorning add for " +
                                         std::to_string(target) + "\n");
        }
        g.addEdge(0, 4);
        EXPECT_EQ(output.take(), "");
        std::vector<int> expected = order;
        expected.push_back(4);
        EXPECT_EQ(listsOf(g)[0], expected);
    }
}

TEST(UndirectedGraph, ListsAnEdgeUnderBothEndsAndRefusesItFromEither) {
    Graph g(2, false);
    CapturedOutput output;
    g.addEdge(0, 1);
    EXPECT_EQ(output.take(), "");
    EXPECT_EQ(listsOf(g), (Lists{{1}, {0}}));

    g.addEdge(1, 0);
    EXPECT_EQ(output.take(),
              "addAdj(): duplicate adjacency 0 already exists for 1. Ignorning add for 0\n"
              "addAdj(): duplicate adjacency 1 already exists for 0. Ignorning add for 1\n");
    EXPECT_EQ(listsOf(g), (Lists{{1}, {0}}));
    EXPECT_EQ(g.edgeCount(), 2);
}

TEST(Reverse, ListsSourcesInAscendingOrderWhateverTheEntryOrder) {
    std::vector<std::pair<int, int>> edges = {{0, 2}, {1, 2}, {2, 0}};
    do {
        Graph g(3, true);
        for (const auto& [from, to] : edges)
            g.addEdge(from, to);
        const Lists entered = listsOf(g);

        CapturedOutput output;
        const std::unique_ptr<Graph> reversed = g.reverse();
        EXPECT_EQ(output.take(), "");
        EXPECT_EQ(listsOf(*reversed), (Lists{{2}, {}, {0, 1}}));
        EXPECT_EQ(reversed->edgeCount(), 3);
        EXPECT_EQ(listsOf(g), entered);
    } while (std::next_permutation(edges.begin(), edges.end()));
}

TEST(Reverse, OffersEachUndirectedEdgeFromBothEnds) {
    Graph g(3, false);
    g.addEdge(0, 1);
    g.addEdge(1, 2);

    CapturedOutput output;
    const std::unique_ptr<Graph> reversed = g.reverse();
    EXPECT_EQ(output.take(),
              "addAdj(): duplicate adjacency 1 already exists for 0. Ignorning add for 1\n"
              "addAdj(): duplicate adjacency 0 already exists for 1. Ignorning add for 0\n"
              "addAdj(): duplicate adjacency 2 already exists for 1. Ignorning add for 2\n"
              "addAdj(): duplicate adjacency 1 already exists for 2. Ignorning add for 1\n");
    EXPECT_EQ(listsOf(*reversed), listsOf(g));
    EXPECT_EQ(reversed->edgeCount(), 4);
}

TEST(Reverse, OfAHubThatAMillionVerticesPointToTakesLinearTime) {
    // A million appends to one list of the reversed graph: walking that list for each of them
    // would take hours, which the test's time limit turns into a failure.
    const int vertices = 1000000;
    Graph g(vertices, true);
    for (int v = 1; v < vertices; ++v)
        g.addEdge(v, 0);
    const std::unique_ptr<Graph> reversed = g.reverse();
    int expected = 1;
    for (const Node* cell = reversed->getAdjVertices(0); cell != nullptr; cell = cell->next)
        ASSERT_EQ(cell->id, expected++);
    EXPECT_EQ(expected, vertices);
    EXPECT_EQ(reversed->edgeCount(), vertices - 1);
}

TEST(Lists, KeepEveryCellWhereItWasWhileTheyGrow) {
    // Cells sit in blocks that never move, so a list handed out earlier stays valid and
    // unchanged however much its own list and the others grow afterwards.
    const int vertices = 64;
    Graph g(vertices, true);
    g.addEdge(0, 1);
    const Node* const first = g.getAdjVertices(0);
    std::vector<const Node*> cells;
    for (int target = 1; target < vertices; ++target) {
        if (target > 1)
            g.addEdge(0, target);
        for (int other = 1; other < vertices; ++other)
            if (other != target)
                g.addEdge(other, target);
    }
    EXPECT_EQ(g.getAdjVertices(0), first);
    int expected = 1;
    for (const Node* cell = first; cell != nullptr; cell = cell->next)
        EXPECT_EQ(cell->id, expected++);
    EXPECT_EQ(expected, vertices);
}

TEST(MemoryRoom, ReadsTheMachinesAvailableMemory) {
    EXPECT_EQ(parseMemAvailable("MemTotal:       24000000 kB\nMemFree:        1000 kB\n"
                                "MemAvailable:   23000000 kB\nBuffers:        5 kB\n"),
              23000000ull * 1024);
    EXPECT_EQ(parseMemAvailable("MemTotal:       24000000 kB\n"), unlimitedBytes);
}

TEST(MemoryRoom, ReadsTheCgroupsLimitAndUsage) {
    EXPECT_EQ(parseCgroupBytes("8589934592\n"), 8589934592ull);
    EXPECT_EQ(parseCgroupBytes("max\n"), unlimitedBytes);
    EXPECT_EQ(parseCgroupBytes(""), unlimitedBytes);
}

// A cgroup leaves its limit less its working set: what it uses, less the clean file pages that
// the kernel can drop at once, active or inactive. The texts are laid out as the kernel writes
// them, cut short.
TEST(MemoryRoom, LeavesTheCgroupsLimitLessItsWorkingSet) {
    constexpr std::size_t MiB = 1 << 20;
    const std::string v2Stat =
        "anon 20971520\nfile 62914560\nkernel 1048576\n"
        "file_dirty 0\nfile_writeback 0\n"
        "inactive_anon 20971520\nactive_anon 0\n"
        "inactive_file 52428800\nactive_file 10485760\n";
    // A file read again sits on the active list; 4 MiB of its pages are still to be written,
    // and 2 MiB on their way to the disk.
    const std::string v2Unwritten =
        "anon 20971520\nfile 62914560\nkernel 1048576\n"
        "file_dirty 4194304\nfile_writeback 2097152\n"
        "inactive_anon 20971520\nactive_anon 0\n"
        "inactive_file 10485760\nactive_file 52428800\n";
    // Its own limit is none, but an ancestor's, which v1 states, is 100 MiB; inactive_file
    // counts only the cgroup's own pages, total_inactive_file those below it too, as usage does.
    const std::string v1Stat =
        "cache 41943040\nrss 10485760\ninactive_file 5242880\n"
        "active_file 1048576\nhierarchical_memory_limit 104857600\n"
        "total_cache 41943040\ntotal_rss 10485760\ntotal_dirty 1048576\n"
        "total_writeback 0\ntotal_inactive_file 20971520\n"
        "total_active_file 11534336\n";
    const std::string v1Unlimited = "9223372036854771712\n";
    struct Case {
        const char* what;
        CgroupReading reading;
        const MemoryController& controller;
        std::size_t room;
    };
    const Case cases[] = {
        {"v2, 80 MiB used of which 60 MiB clean file pages",
         {"104857600\n", "83886080\n", v2Stat},
         cgroupV2,
         80 * MiB},
        {"v2, 60 MiB of file pages mostly active, 6 MiB of them not yet written",
         {"104857600\n", "83886080\n", v2Unwritten},
         cgroupV2,
         74 * MiB},
        {"v2 without a limit", {"max\n", "83886080\n", v2Stat}, cgroupV2, unlimitedBytes},
        {"v1 under an ancestor's limit", {v1Unlimited, "41943040\n", v1Stat}, cgroupV1, 90 * MiB},
        {"v1 with a lower limit of its own",
         {"62914560\n", "41943040\n", v1Stat},
         cgroupV1,
         50 * MiB},
        {"v1 without any limit",
         {v1Unlimited, "41943040\n", "total_inactive_file 0\n"},
         cgroupV1,
         std::size_t{9223372036854771712ull} - 40 * MiB},
        {"working set past the limit", {"10485760\n", "83886080\n", v2Stat}, cgroupV2, 0},
        {"usage that cannot be read", {"104857600\n", "", v2Stat}, cgroupV2, 100 * MiB},
        {"stat that cannot be read", {"104857600\n", "83886080\n", ""}, cgroupV2, 20 * MiB},
        {"more inactive pages than usage, read a moment apart",
         {"104857600\n", "1048576\n", v2Stat},
         cgroupV2,
         100 * MiB},
        {"limit that cannot be read", {"", "83886080\n", v2Stat}, cgroupV2, unlimitedBytes},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roomLeftBy(c.reading, c.controller), c.room) << c.what;
}

// Every cgroup whose limit binds the process, from /proc/self/cgroup and /proc/self/mountinfo as
// machines and containers lay them out.
TEST(MemoryRoom, FindsTheProcesssCgroupAndEveryAncestor) {
    const std::string v2Mount =
        "30 23 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:4 - cgroup2 cgroup2 "
        "rw,nsdelegate,memory_recursiveprot\n";
    const std::string hybridMounts =
        "25 24 0:23 / /sys/fs/cgroup ro,nosuid - tmpfs tmpfs ro,mode=755\n"
        "28 25 0:26 / /sys/fs/cgroup/cpu rw,relatime shared:6 - cgroup cgroup rw,cpu\n"
        "30 25 0:28 / /sys/fs/cgroup/memory rw,relatime shared:8 - cgroup cgroup rw,memory\n"
        "36 25 0:34 / /sys/fs/cgroup/unified rw,relatime shared:14 - cgroup2 cgroup2 rw\n";
    // Docker on cgroup v1: the container's own cgroup is mounted where the whole hierarchy
    // would be, and both files name it by the host's path.
    const std::string containerMounts =
        "812 805 0:28 /docker/4f1d /sys/fs/cgroup/memory ro,nosuid - cgroup cgroup "
        "rw,memory\n";
    // A cgroup namespace made below the host's /box/7, with the host's mount seen from inside it.
    const std::string namespaceMounts =
        "36 32 0:33 /../.. /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n";
    const CgroupFinder findsBox7 = [](const std::string& point, std::size_t levels,
                                      const std::string&) -> std::optional<std::string> {
        return point == "/sys/fs/cgroup/memory" && levels == 2
                   ? std::optional<std::string>("/box/7")
                   : std::nullopt;
    };
    const CgroupFinder findsNothing = [](const std::string&, std::size_t, const std::string&) {
        return std::optional<std::string>();
    };
    using Folders = std::vector<std::pair<std::string, int>>;
    struct Case {
        const char* what;
        std::string cgroup;
        std::string mountinfo;
        Folders folders;
        CgroupFinder finder = {};
    };
    const Case cases[] = {
        {"v2",
         "0::/user.slice/session-3.scope\n",
         v2Mount,
         {{"/sys/fs/cgroup/user.slice/session-3.scope", 2},
          {"/sys/fs/cgroup/user.slice", 2},
          {"/sys/fs/cgroup", 2}}},
        {"v2 root", "0::/\n", v2Mount, {{"/sys/fs/cgroup", 2}}},
        {"v1 memory beside a v2 hierarchy without it",
         "4:memory:/box/7\n1:cpu:/box\n0::/\n",
         hybridMounts,
         {{"/sys/fs/cgroup/memory/box/7", 1},
          {"/sys/fs/cgroup/memory/box", 1},
          {"/sys/fs/cgroup/memory", 1},
          {"/sys/fs/cgroup/unified", 2}}},
        {"v1 container",
         "4:memory:/docker/4f1d\n",
         containerMounts,
         {{"/sys/fs/cgroup/memory", 1}}},
        {"v1 container, a cgroup below its own",
         "4:memory:/docker/4f1d/job\n",
         containerMounts,
         {{"/sys/fs/cgroup/memory/job", 1}, {"/sys/fs/cgroup/memory", 1}}},
        // The host's mount is listed first and the container's over it: the last at a point is
        // the one the process sees.
        {"v1 container mounted over the host's hierarchy",
         "4:memory:/docker/4f1d/job\n",
         "30 25 0:28 / /sys/fs/cgroup/memory rw,relatime shared:8 - cgroup cgroup rw,memory\n" +
             containerMounts,
         {{"/sys/fs/cgroup/memory/job", 1}, {"/sys/fs/cgroup/memory", 1}}},
        {"v1 container whose path lies outside the mount's root",
         "4:memory:/kubepods/x\n",
         containerMounts,
         {{"/sys/fs/cgroup/memory", 1}}},
        {"a cgroup namespace, the mount made outside it",
         "4:memory:/\n",
         namespaceMounts,
         {{"/sys/fs/cgroup/memory/box/7", 1},
          {"/sys/fs/cgroup/memory/box", 1},
          {"/sys/fs/cgroup/memory", 1}},
         findsBox7},
        {"a cgroup namespace, the process in a cgroup below its root",
         "4:memory:/job\n",
         namespaceMounts,
         {{"/sys/fs/cgroup/memory/box/7/job", 1},
          {"/sys/fs/cgroup/memory/box/7", 1},
          {"/sys/fs/cgroup/memory/box", 1},
          {"/sys/fs/cgroup/memory", 1}},
         findsBox7},
        {"a cgroup namespace whose cgroup cannot be found: the mount point bounds it",
         "4:memory:/\n",
         namespaceMounts,
         {{"/sys/fs/cgroup/memory", 1}},
         findsNothing},
        {"no memory controller", "3:cpu:/box\n", hybridMounts, {}},
        {"a cgroup but no mount of it", "4:memory:/box\n", v2Mount, {}},
    };
    for (const Case& c : cases) {
        Folders found;
        for (const LimitingCgroup& cgroup : limitingCgroups({c.cgroup, c.mountinfo, c.finder}))
            found.emplace_back(cgroup.folder, cgroup.controller->version);
        EXPECT_EQ(found, c.folders) << c.what;
    }
}

// Each address-space limit alone: ulimit -v against all the address space held, ulimit -d
// against the data.
TEST(MemoryRoom, LeavesWhatEachAddressSpaceLimitAllowsBeyondWhatIsHeldToTheByte) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer holds terabytes of address space for its shadow memory";
#endif
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        SCOPED_TRACE(resource == RLIMIT_AS ? "RLIMIT_AS" : "RLIMIT_DATA");
        // In a child, so that the limit binds nothing else; the child reports through its status.
        const pid_t child = fork();
        if (child == 0) {
            const rlim_t limit = rlim_t{512} << 20;
            const rlimit set{limit, limit};
            if (setrlimit(resource, &set) != 0)
                _exit(2);
            const std::size_t room = addressSpaceRoom();
            if (room == 0 || room >= limit)
                _exit(3);
            try {
                ensureRoomFor(limit);
                _exit(4);
            } catch (const std::bad_alloc&) {
            }
            ensureRoomFor(room / 2);
            // A need equal to the room, to the byte, is given, and a byte more refused; the
            // reading of the limits has settled the heap by now, so that what is held stays.
            const std::size_t exactly = addressSpaceRoom();
            ensureRoomFor(exactly);
            try {
                ensureRoomFor(exactly + 1);
                _exit(5);
            } catch (const std::bad_alloc&) {
            }
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

// A graph whose analysis does not fit is refused by the check before the analysis starts, not by
// an allocation after the reversal: under an address-space limit a mebibyte short of its peak, for
// a graph whose reversed graph is most of the peak, for a chain whose search frames are a
// sixth of it, and for a star whose every cell is in the last list. The peaks are worked out by
// hand: the reversed graph's heads (16 bytes a vertex) and cells (16 an edge), a flag and a stack
// entry (5 a vertex), and a search frame (8) for every vertex a search could hold. Built directly
// in a child, which reports through its status: 3 when nothing was refused, 4 when the refusal came
// only once the analysis had begun.
TEST(MemoryRoom, AnAnalysisThatDoesNotFitIsRefusedBeforeItStarts) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer holds terabytes of address space for its shadow memory";
#endif
    constexpr int vertices = 1000000;
    struct Case {
        const char* what;
        std::function<void(Graph&)> build;
        std::size_t peak;
    };
    const Case cases[] = {
        {"four edges a vertex",
         [](Graph& g) {
             for (int v = 0; v < vertices; ++v)
                 for (int step = 1; step <= 4; ++step)
                     g.addEdge(v, (v + step * 7919) % vertices);
         },
         (16 + 4 * 16 + 5 + 8) * std::size_t{vertices}},
        {"a chain",
         [](Graph& g) {
             for (int v = 1; v < vertices; ++v)
                 g.addEdge(v, v - 1);
         },
         (16 + 16 + 5 + 8) * std::size_t{vertices} - 16},
        // Every cell in the last list, which a count of the cells must not pass over.
        {"every edge leaving the last vertex",
         [](Graph& g) {
             for (int v = 0; v + 1 < vertices; ++v)
                 g.addEdge(vertices - 1, v);
         },
         (16 + 16 + 5 + 8) * std::size_t{vertices} - 16},
    };
    for (const auto& [what, build, peak] : cases) {
        SCOPED_TRACE(what);
        const pid_t child = fork();
        if (child == 0) {
            CapturedOutput output;
            Graph g(vertices, true);
            build(g);
            // The room the check will see: the limit less the address space held now.
            std::istringstream statm(readWholeFile("/proc/self/statm"));
            std::size_t pages = 0;
            statm >> pages;
            const std::size_t held = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
            const std::size_t limit = held + peak - (std::size_t{1} << 20);
            const rlimit set{limit, limit};
            if (setrlimit(RLIMIT_AS, &set) != 0)
                _exit(2);
            try {
                ensureRoomForTheAnalysisOf(g);
                const StronglyConnectedComponent scc(&g);
                _exit(3);
            } catch (const std::bad_alloc&) {
            }
            _exit(output.take().find("Creating reverse graph") == std::string::npos ? 0 : 4);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

// Every number a line holds is written by Line's own digit code: each count of digits, both
// sides of every power of ten, the extremes, and one line holding many numbers in a row.
TEST(Line, WritesEveryIntAsStdToStringDoes) {
    std::vector<int> values = {
        0, 1, 9, -1, -9, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    for (long long power = 10; power <= std::numeric_limits<int>::max(); power *= 10)
        for (const long long v : {power - 1, power, power + 1})
            for (const long long signedV : {v, -v})
                values.push_back(static_cast<int>(signedV));
    CapturedOutput output;
    Line line;
    std::string expected;
    for (const int v : values) {
        line << v;
        line.end();
        expected += std::to_string(v) + "\n";
    }
    for (const int v : values) {
        line << v << ", ";
        expected += std::to_string(v) + ", ";
    }
    line.end();
    expected += "\n";
    EXPECT_EQ(output.take(), expected);
}

TEST(GetAdjVertices, GivesNoListOutsideTheGraphOrForAVertexWithoutEdges) {
    Graph g(3, true);
    g.addEdge(0, 1);
    CapturedOutput output;
    EXPECT_EQ(g.getAdjVertices(-1), nullptr);
    EXPECT_EQ(g.getAdjVertices(3), nullptr);
    EXPECT_EQ(g.getAdjVertices(1), nullptr);
    EXPECT_NE(g.getAdjVertices(0), nullptr);
    EXPECT_EQ(output.take(), "");
}

TEST(Search, FromOutsideTheGraphWritesOneLineAndChangesNothing) {
    Graph g(3, true);
    g.addEdge(0, 1);
    g.addEdge(1, 0);
    g.addEdge(1, 2);
    CapturedOutput output;
    StronglyConnectedComponent scc(&g);
    output.take();
    scc.printComponents();
    const std::string report = output.take();

    scc.dfsSCC(&g, -1, true);
    EXPECT_EQ(output.take(), "dfs(): vertex -1 is out of bounds 0, 2. Abort.\n");
    scc.dfsSCC(&g, 3, false);
    EXPECT_EQ(output.take(), "dfs(): vertex 3 is out of bounds 0, 2. Abort.\n");
    scc.printComponents();
    EXPECT_EQ(output.take(), report);
    EXPECT_EQ(listsOf(g), (Lists{{1}, {0, 2}, {}}));
}

TEST(Search, InAGraphWithoutVerticesHasNoVertexToStartFrom) {
    Graph g(0, true);
    CapturedOutput output;
    StronglyConnectedComponent scc(&g);
    output.take();
    scc.dfsSCC(&g, 0, true);
    EXPECT_EQ(output.take(), "dfs(): vertex 0 is out of bounds 0, -1. Abort.\n");
}

// Runs work on a thread whose stack is far smaller than a nested search of a long chain needs:
// a million nested calls take tens of megabytes, this stack a few hundred kilobytes.
void runOnSmallStack(const std::function<void()>& work) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, std::size_t{512} << 10), 0);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

std::string analyse(const Graph& g) {
    CapturedOutput output;
    const StronglyConnectedComponent scc(&g);
    scc.printComponents();
    return output.take();
}

constexpr int million = 1000000;

TEST(DeepSearch, ChainOfAMillionVerticesNestsAMillionSearchesInTheFirstPass) {
    // Edges i+1 -> i: the reversed graph is one path from 0, so the first pass finishes the far
    // end first; every vertex is then a component of its own, numbered by its id.
    std::vector<int> finishOrder, searchRoots, componentOf;
    for (int v = million - 1; v >= 0; --v)
        finishOrder.push_back(v);
    for (int v = 0; v < million; ++v) {
        searchRoots.push_back(v);
        componentOf.push_back(v);
    }
    const std::string expected = analysisText(finishOrder, searchRoots, componentOf, million);

    runOnSmallStack([&] {
        Graph g(million, true);
        for (int v = 0; v + 1 < million; ++v)
            g.addEdge(v + 1, v);
        expectSameText(expected, analyse(g));
    });
}

TEST(DeepSearch, CycleOfAMillionVerticesNestsAMillionSearchesInBothPasses) {
    // Edges i -> i+1 and back to 0: the first pass walks the reversed cycle from 0 down through
    // the million-1 end and finishes 1 first; the second walks the cycle once, one component.
    std::vector<int> finishOrder;
    for (int v = 1; v < million; ++v)
        finishOrder.push_back(v);
    finishOrder.push_back(0);
    const std::string expected = analysisText(finishOrder, {0}, std::vector<int>(million, 0), 1);

    runOnSmallStack([&] {
        Graph g(million, true);
        for (int v = 0; v < million; ++v)
            g.addEdge(v, (v + 1) % million);
        expectSameText(expected, analyse(g));
    });
}

// The text a child writes to its standard output, through a pipe, in the program's own
// standard output buffer; `write` runs in the child, which then ends.
std::string writtenThroughAPipe(const std::function<void()>& write) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(ends[1], STDOUT_FILENO);
        close(ends[0]);
        close(ends[1]);
        StandardOutputBuffer standardOutput;
        std::cout.rdbuf(&standardOutput);
        write();
        std::cout.flush();
        _exit(0);
    }
    close(ends[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return text;
}

// The list of the hub of a star of 11,001 vertices is a line of 76 KiB, longer than the output
// buffer: it must leave whole, after what came before it.
TEST(StandardOutput, ALineLongerThanItsBufferLeavesWholeThroughAPipe) {
    constexpr int leaves = 11000;
    const std::string written = writtenThroughAPipe([] {
        Graph star(leaves + 1, true);
        for (int v = 1; v <= leaves; ++v)
            star.addEdge(0, v);
        star.printAdj();
    });
    std::string expected = "\nAdjacencies: All Vertices and their respective adj lists:\n0-> ";
    for (int v = 1; v <= leaves; ++v)
        expected += std::to_string(v) + ", ";
    expected += "\n";
    for (int v = 1; v <= leaves; ++v)
        expected += std::to_string(v) + "-> \n";
    ASSERT_GT(expected.find("\n1-> "), std::size_t{1} << 16);
    expectSameText(expected, written);
}

// What a node count needs at the least, worked out by hand: per vertex a list head of 16 bytes
// for the graph and one for its reversal, a flag (a byte) and a stack entry of 4; and one search
// frame of 8, where there is a vertex to search from. The shell test of an address-space limit
// takes the program's figure; this holds the figure itself.
TEST(MemoryRoom, ANodeCountNeedsItsHeadsFlagsAndStackAtTheLeast) {
    const std::pair<int, std::size_t> cases[] = {{0, 0}, {1, 37 + 8}, {1000000, 37000000 + 8}};
    for (const auto& [nodes, bytes] : cases)
        EXPECT_EQ(
            AdjacencyLists::bytesFor(nodes) + StronglyConnectedComponent::leastPeakBytes(nodes),
            bytes)
            << nodes;
}

// The resident memory that reversing a star of a million vertices takes, either way round: the
// lists that the memory check counts for it, and while it counts them, an in-degree of 4 bytes
// a vertex, which fits in the place of the first pass's flags and stack, taken after it.
TEST(MemoryRoom, TheReversedGraphOfAStarTakesNoMoreThanIsCountedForIt) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's shadow memory is resident too";
#endif
    const auto residentBytes = [] {
        std::istringstream statm(readWholeFile("/proc/self/statm"));
        std::size_t size = 0, resident = 0;
        statm >> size >> resident;
        return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    };
    constexpr int vertices = 1000000;
    for (const bool inward : {true, false}) {
        SCOPED_TRACE(inward ? "every vertex points to the hub" : "the hub points to every vertex");
        Graph star(vertices, true);
        for (int v = 1; v < vertices; ++v)
            inward ? star.addEdge(v, 0) : star.addEdge(0, v);
        const std::size_t before = residentBytes();
        const std::unique_ptr<Graph> reversed = star.reverse();
        const std::size_t taken = residentBytes() - before;
        const std::size_t inDegrees = vertices * sizeof(std::uint32_t);
        EXPECT_LE(taken, AdjacencyLists::reversalBytesFor(vertices, star.cellCount()) + inDegrees +
                             (std::size_t{1} << 20));
        EXPECT_LE(inDegrees, vertices * StronglyConnectedComponent::arrayBytesPerVertex);
        EXPECT_GT(taken, AdjacencyLists::reversalBytesFor(vertices, star.cellCount()) / 2);
    }
}

// Under AddressSanitizer a read of a cell that a block holds room for but no list has placed yet,
// or of the cell past a block's last, is reported, though the next block's cells are placed: a
// list's end one cell off is found so.
TEST(CellArenaDeathTest, AReadOfACellNotPlacedOrPastABlockIsReported) {
#ifndef SCC_POISONS_CELLS
    GTEST_SKIP() << "only a build under AddressSanitizer poisons the arena's room";
#else
    const auto readCell = [](std::size_t placed, std::size_t read) {
        machinery::CellArena arena;
        Node* const block = arena.take(4);
        for (std::size_t i = 0; i < placed; ++i)
            machinery::CellArena::place(block + i, static_cast<int>(i));
        Node* const next = arena.take(4);
        for (std::size_t i = 0; i < 4; ++i)
            machinery::CellArena::place(next + i, static_cast<int>(i));
        const volatile int id = block[read].id;
        (void)id;
    };
    readCell(4, 3);
    EXPECT_DEATH(readCell(2, 2), "use-after-poison");
    EXPECT_DEATH(readCell(4, 4), "use-after-poison");
#endif
}

}  // namespace
