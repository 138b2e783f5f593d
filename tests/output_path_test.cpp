// Standard output where it stalls or fails: a slow reader on a pipe while the program is stopped
// and continued, as Ctrl-Z and fg do, and a file-size limit reached inside the component table.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "whole_run.h"

namespace {

// The transcript of N vertices and no edges: every vertex its own component, stacked from 0 up,
// popped from N-1 down, and vertex v in component N-1-v.
std::string noEdgesTranscript(int n) {
    std::string text = "Directed Graphs - Strongly Connnected Components (Solution) \n"
                       " How many nodes do you want in your graph(ex: 10)? NOTE: All vertex IDs "
                       "must be from zero to " + std::to_string(n - 1) + " (inclusive)\n"
                       "Enter pairs of ids, or any negative pair of values when done entering pairs\n"
                       "\nEnter 2 vertex IDs (an edge pair), each between 0 and " +
                       std::to_string(n - 1) + " (separated by a space, then return): \n"
                       "Ready to perform topological sort\n"
                       "\nSCC Constructor: Creating reverse graph...\n"
                       "\nSCC Constructor: Compare to original graph...\n";
    for (int v = 0; v < n; ++v)
        text += "dfsSCC() pushing " + std::to_string(v) + " onto stack\n";
    text += "\nSCC Constructor Running DFS on ORIGINAL graph, in reverse-post order from REVERSE "
            "graph...: \n";
    for (int v = n - 1; v >= 0; --v)
        text += "constructor phase 2:  getting reading to call dfs on vid = " + std::to_string(v) + "\n";
    text += "\nSTRONGLY CONNECTED COMPONENTS: \nThis graph has " + std::to_string(n) +
            " separate components, (each one is numbered, and is strongly-connected).\n"
            "Components are listed below per vertex as (vertex id : strongly-connected-component id)\n" +
            std::string(71, '-') + "\n";
    for (int v = 0; v < n; ++v)
        text += std::to_string(v) + " : " + std::to_string(n - 1 - v) + "\n";
    return text;
}

// A star of 1,000 vertices, its hub's list growing to 5 KiB: the lines past a pipe's atomic
// size (4 KiB) can be written in part when a stop comes while the pipe is full, and the rest must
// follow. What arrives is held against a run written to a file, which takes every write whole.
TEST(OutputPath, ASlowReaderAndStopsAndContinuesLoseNothing) {
    std::string input = "1000\n";
    for (int v = 1; v < 1000; ++v)
        input += "0 " + std::to_string(v) + "\n";
    input += "-1 -1\n";
    const std::string expected = runProgram(input).output;
    TemporaryFile inputFile;
    std::ofstream(inputFile.name()) << input;
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const OpenFile in(inputFile.name(), O_RDONLY);
    const pid_t child = launch({SCC_PROGRAM}, {in.fd(), ends[1]}, [] { alarm(60); });
    close(ends[1]);
    std::string received;
    char buffer[3000];
    for (int reads = 0;; ++reads) {
        const ssize_t n = read(ends[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(n));
        // Slow enough that the pipe stays full and the program waits inside its writes.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (reads % 4 == 0) {
            kill(child, SIGSTOP);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            kill(child, SIGCONT);
        }
    }
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected) << "the transcript differs";
}

// The file-size limit is set to end inside the table of components, with SIGXFSZ ignored so that
// the write fails rather than the process: status 1 and one line, never 0 on a cut transcript.
TEST(OutputPath, AWriteThatFailsInsideTheComponentTableEndsTheRunWithStatusOne) {
    constexpr int vertices = 300;
    const std::string expected = noEdgesTranscript(vertices);
    const std::size_t table = expected.find(std::string(71, '-'));
    const rlim_t limit = (table + expected.size()) / 2;
    TemporaryFile input, output, errors;
    std::ofstream(input.name()) << vertices << "\n-1 -1\n";
    const OpenFile in(input.name(), O_RDONLY), out(output.name(), O_WRONLY | O_TRUNC),
        err(errors.name(), O_WRONLY | O_TRUNC);
    const pid_t child = launch({SCC_PROGRAM}, {in.fd(), out.fd(), err.fd()}, [&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit fileSize{limit, limit};
        setrlimit(RLIMIT_FSIZE, &fileSize);
    });
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_EQ(readFile(errors.name()), "scc: cannot write to standard output\n");
    const std::string written = readFile(output.name());
    EXPECT_EQ(written.size(), limit);
    EXPECT_EQ(written, expected.substr(0, written.size()));
}

}  // namespace
