// Inputs nobody types but people pipe in: cut-off files, enormous lines, enormous numbers.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "whole_run.h"

namespace {

std::string readCase(const std::string& name) {
    return readFile(std::string(SCC_CASES) + "/" + name);
}

// Whatever byte a file is cut at, the run ends with a complete report on the edges that its own
// printouts show accepted.
TEST(TruncatedInput, EveryPrefixGivesACompleteReportOfTheEdgesAccepted) {
    for (const char* name :
         {"worked_run.in", "three_components.in", "retry_rule.in", "value_layout.in"}) {
        const std::string input = readCase(name);
        for (std::size_t length = 0; length <= input.size(); ++length) {
            const std::string prefix = input.substr(0, length);
            SCOPED_TRACE(std::string(name) + " cut after " + std::to_string(length) + " bytes:\n" +
                         prefix);
            const ProgramRun run = runProgram(prefix);
            ASSERT_EQ(run.exitStatus, 0);
            const RecordedRun recorded = readRun(run.output);
            expectAnalysisOf(recorded.lists, recorded);
            if (HasFatalFailure())
                return;
        }
    }
}

// Runs the garbage case with its bad line, "abc xyz", blown up to `length` bytes. The file is
// written piece by piece, so that this process stays small and the peak is the program's own.
ProgramRun runWithGarbageLineOf(std::size_t length) {
    const std::string input = readCase("garbage_after_bad_value.in");
    const std::size_t garbage = input.find("abc xyz");
    TemporaryFile file;
    std::ofstream out(file.name(), std::ios::binary);
    out << input.substr(0, garbage) << "abc";
    const std::string piece(4096, 'x');
    for (std::size_t written = 3; written < length; written += piece.size())
        out.write(piece.data(),
                  static_cast<std::streamsize>(std::min(piece.size(), length - written)));
    out << input.substr(garbage + 7);
    out.close();
    return runProgramOn(file.name());
}

TEST(LongLine, IsDiscardedWholeForOneRetryMessageInMemoryThatDoesNotGrowWithIt) {
    const std::string expected = readCase("garbage_after_bad_value.out");
    const ProgramRun shortLine = runWithGarbageLineOf(1 << 20);
    const ProgramRun longLine = runWithGarbageLineOf(64 << 20);
    EXPECT_EQ(shortLine.output, expected);
    EXPECT_EQ(longLine.output, expected);
    EXPECT_EQ(longLine.exitStatus, 0);
    EXPECT_LT(longLine.peakMemoryKiB - shortLine.peakMemoryKiB, 1024)
        << "peak memory " << shortLine.peakMemoryKiB << " KiB with a 1 MiB line, "
        << longLine.peakMemoryKiB << " KiB with a 64 MiB line";
    std::cout << "peak memory: " << shortLine.peakMemoryKiB << " KiB with a 1 MiB line, "
              << longLine.peakMemoryKiB << " KiB with a 64 MiB line\n";
}

TEST(LongNumber, OfAMillionDigitsIsOutOfRangeAndCostsOneRetryMessage) {
    std::string input = readCase("garbage_after_bad_value.in");
    input.replace(input.find("abc xyz"), 7, std::string(1000000, '7'));
    const ProgramRun run = runProgram(input);
    EXPECT_EQ(run.output, readCase("garbage_after_bad_value.out"));
    EXPECT_EQ(run.exitStatus, 0);
}

// A parent that shares its pipe may have made it non-blocking: a read then answers "try again"
// whenever the writer pauses, here for a second after the node count and the first pair. The
// program waits for the rest rather than take the pause for the end of the input, which would
// report three components where the whole input makes one.
TEST(NonBlockingInput, APauseInThePipeIsNotTheEndOfTheInput) {
    const std::string first = "3\n0 1\n";
    const std::string rest = "1 2\n2 0\n-1 -1\n";
    const std::string expected = runProgram(first + rest).output;
    ASSERT_NE(expected.find("This graph has 1 separate components"), std::string::npos);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    TemporaryFile output;
    const OpenFile out(output.name(), O_WRONLY | O_TRUNC);
    const pid_t child = launch({SCC_PROGRAM}, {ends[0], out.fd()}, [] { alarm(30); });
    close(ends[0]);
    // A program that took the pause for the end has gone when the rest comes: the write fails
    // rather than end the test.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(write(ends[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(write(ends[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    close(ends[1]);
    std::signal(SIGPIPE, previous);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readFile(output.name()), expected);
}

// A read that fails is not the end of the input: a directory (EISDIR) or a descriptor open for
// writing only (EBADF) on standard input. The transcript is the one of an input that ends
// there, the status 1, and standard error names the cause.
TEST(FailedRead, IsNoEndOfInputAndEndsTheRunWithItsCause) {
    struct Case {
        const char* what;
        const char* path;
        int flags;
        const char* cause;
    };
    TemporaryFile writeOnly;
    const Case cases[] = {
        {"a directory", "/", O_RDONLY, "Is a directory"},
        {"a file open for writing", writeOnly.name(), O_WRONLY, "Bad file descriptor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFile output, errors;
        const OpenFile in(c.path, c.flags), out(output.name(), O_WRONLY | O_TRUNC),
            said(errors.name(), O_WRONLY | O_TRUNC);
        const pid_t child =
            launch({SCC_PROGRAM}, {in.fd(), out.fd(), said.fd()}, [] { alarm(30); });
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        EXPECT_EQ(readFile(output.name()), readCase("empty_input.out"));
        EXPECT_EQ(readFile(errors.name()),
                  std::string("scc: cannot read standard input: ") + c.cause + "\n");
    }
}

}  // namespace
