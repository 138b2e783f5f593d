// Standard output where it stalls or fails: a slow reader on a pipe of one page while the
// program is stopped and continued, as Ctrl-Z and fg do, or on a pipe made non-blocking, a
// file-size limit reached inside the component table, a device that is always full, and a closed
// descriptor.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "whole_run.h"

namespace {

// A star of 1,000 vertices, its hub's list growing to 5 KiB: the lines past a pipe's atomic
// size (4 KiB) can be written in part when a stop comes while the pipe is full, and the rest must
// follow. What arrives is held against a run written to a file, which takes every write whole.
std::string starOfAThousand() {
    std::string input = "1000\n";
    for (int v = 1; v < 1000; ++v)
        input += "0 " + std::to_string(v) + "\n";
    return input + "-1 -1\n";
}

constexpr std::size_t atomicSize = 4096;  // a pipe's, and its smallest size: one page

// Where the first line longer than a pipe's atomic size starts.
std::size_t firstLongLine(const std::string& transcript) {
    std::size_t start = 0;
    for (std::size_t end; (end = transcript.find('\n', start)) != std::string::npos;
         start = end + 1)
        if (end - start > atomicSize)
            return start;
    return transcript.size();
}

// Stops the program, takes what its pipe holds, shrinks the pipe to a page and lets the program
// go on: from here each write of a long line is taken in part.
void shrinkToAPage(pid_t child, int readEnd, std::string& received) {
    kill(child, SIGSTOP);
    // Left to be waited for, so that a program that ended first still reports how it ended.
    siginfo_t stopped{};
    waitid(P_PID, static_cast<id_t>(child), &stopped, WSTOPPED | WEXITED | WNOWAIT);
    char buffer[65536];
    for (pollfd ready{readEnd, POLLIN, 0}; poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN);) {
        const ssize_t n = read(readEnd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(n));
    }
    fcntl(readEnd, F_SETPIPE_SZ, atomicSize);
    kill(child, SIGCONT);
}

// A run of `input`, with the pipe that `prepare` may change before the run starts, into a reader
// that keeps up until the first long line comes near. There the pipe shrinks to a page and the
// reader slows, so that the program waits inside its writes, and the program is stopped and
// continued as it goes if `stopsAndContinues`: what arrived, and the exit status. Keeping up until
// then keeps the run short on a loaded machine, where each turn through a page-sized pipe, each
// sleep and each stop takes far longer than asked.
std::pair<std::string, int> throughASlowPipe(const std::string& input, std::size_t longLinesFrom,
                                             bool stopsAndContinues,
                                             const std::function<void(int)>& prepare = {}) {
    TemporaryFile inputFile;
    std::ofstream(inputFile.name()) << input;
    int ends[2];
    if (pipe(ends) != 0)
        return {"", -1};
    if (prepare)
        prepare(ends[1]);
    // The program is at most a pipe's size ahead of the reader, as it writes each line as it ends.
    const auto ahead = static_cast<std::size_t>(fcntl(ends[0], F_GETPIPE_SZ));
    const std::size_t shrinkAt = longLinesFrom > 2 * ahead ? longLinesFrom - 2 * ahead : 0;
    const OpenFile in(inputFile.name(), O_RDONLY);
    // A run that takes half a second alone has taken a minute beside the whole suite under the
    // sanitizers; the watchdog is there for a run that never ends.
    const pid_t child = launch({SCC_PROGRAM}, {in.fd(), ends[1]}, [] { alarm(180); });
    close(ends[1]);
    std::string received;
    char buffer[3000];
    bool slow = false;
    for (int reads = 0;; ++reads) {
        const ssize_t n = read(ends[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(n));
        if (!slow && received.size() >= shrinkAt) {
            shrinkToAPage(child, ends[0], received);
            slow = true;
        }
        if (!slow)
            continue;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (stopsAndContinues && reads % 4 == 0) {
            kill(child, SIGSTOP);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            kill(child, SIGCONT);
        }
    }
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return {received, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// The pipe shrunk to a page, so that most writes of the hub's 5 KiB list are taken in part and
// the program is stopped while it waits to write the rest.
TEST(OutputPath, ASlowReaderAndStopsAndContinuesLoseNothing) {
    const std::string input = starOfAThousand();
    const std::string expected = runProgram(input).output;
    const auto [received, status] = throughASlowPipe(input, firstLongLine(expected), true);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected) << "the transcript differs";
}

// A parent that shares its pipe may have made it non-blocking: a write then fails with "try
// again" whenever the pipe is full, here a small one of a single page, and the program must wait
// until it takes more rather than end.
TEST(OutputPath, ANonBlockingPipeWithASlowReaderLosesNothing) {
    const std::string input = starOfAThousand();
    const std::string expected = runProgram(input).output;
    const auto [received, status] = throughASlowPipe(
        input, firstLongLine(expected), false,
        [](int writeEnd) { fcntl(writeEnd, F_SETFL, fcntl(writeEnd, F_GETFL) | O_NONBLOCK); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected) << "the transcript differs";
}

// The file-size limit is set to end inside the table of components, with SIGXFSZ ignored so that
// the write fails rather than the process: status 1 and one line, never 0 on a cut transcript.
TEST(OutputPath, AWriteThatFailsInsideTheComponentTableEndsTheRunWithStatusOne) {
    // 300 vertices without edges, the whole transcript as a run to a file without a limit has it.
    const std::string session = "300\n-1 -1\n";
    const std::string expected = runProgram(session).output;
    const std::size_t table = expected.find(std::string(71, '-'));
    const rlim_t limit = (table + expected.size()) / 2;
    TemporaryFile input, output, errors;
    std::ofstream(input.name()) << session;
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
    EXPECT_EQ(readFile(errors.name()), "scc: cannot write to standard output: File too large\n");
    const std::string written = readFile(output.name());
    EXPECT_EQ(written.size(), limit);
    EXPECT_EQ(written, expected.substr(0, written.size()));
}

// Runs the worked example with `setOutput` run in the child to give it its standard output; the
// run must fail, and say so in one line on standard error, rather than end as if the transcript
// had been delivered.
void expectFailureInOneLine(const std::function<void()>& setOutput, const std::string& reason) {
    TemporaryFile errors;
    const OpenFile in(std::string(SCC_CASES) + "/worked_run.in", O_RDONLY),
        err(errors.name(), O_WRONLY | O_TRUNC);
    const pid_t child = launch({SCC_PROGRAM}, {in.fd(), -1, err.fd()}, setOutput);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    EXPECT_EQ(readFile(errors.name()), "scc: cannot write to standard output: " + reason + "\n");
}

TEST(OutputPath, AClosedOutputFailsTheRunInOneLine) {
    // The null device, opened read-only in its place, refuses the write as the closed one would.
    expectFailureInOneLine([] { close(STDOUT_FILENO); }, "Bad file descriptor");
}

// The full device is the test's own copy of /dev/full, made in its folder.
TEST(OutputPath, AFullDeviceFailsTheRunInOneLine) {
    TemporaryFolder folder;
    const std::string full = folder.file("full");
    if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "cannot make a device here: " << std::strerror(errno);
    expectFailureInOneLine([&] { dup2(open(full.c_str(), O_WRONLY), STDOUT_FILENO); },
                           "No space left on device");
}

}  // namespace
