// Every line leaves the program as soon as it is ended, and every prompt before the program waits:
// a whole run under strace, whose write calls must fall exactly there. A line left in the buffer
// would reach a reader on a pipe only with a later one, and such a reader may be waiting for it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "whole_run.h"

namespace {

// The bytes of every write(2) to standard output, in order, from strace's log written with -xx,
// where each byte of a string stands as \xHH.
std::vector<std::string> writesIn(const std::string& log) {
    std::vector<std::string> writes;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const std::string call = "write(1, \"";
        if (line.compare(0, call.size(), call) != 0)
            continue;
        std::string bytes;
        for (std::size_t i = call.size(); i + 3 < line.size() && line.compare(i, 2, "\\x") == 0;
             i += 4)
            bytes += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
        writes.push_back(bytes);
    }
    return writes;
}

bool endsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// Where the program waits for input right after writing.
bool endsWithPrompt(const std::string& write) {
    for (const char* prompt : {"graph(ex: 10)? ", "then return): ", "please try again: "})
        if (endsWith(write, prompt))
            return true;
    return false;
}

TEST(LineWrites, FallWhereALineEndsOrTheProgramWaits) {
    if (std::string(STRACE).empty())
        GTEST_SKIP() << "strace is missing";
    const std::string banner = "Directed Graphs - Strongly Connnected Components (Solution) \n";
    for (const char* name : {"worked_run", "refused_pairs", "retry_rule", "node_count_word"}) {
        SCOPED_TRACE(name);
        const std::string casePath = std::string(SCC_CASES) + "/" + name;
        TemporaryFile log;
        // LeakSanitizer cannot run under ptrace; a sanitized build leaves leaks to its other runs.
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 " + std::string(STRACE) + " -o " +
                                    log.name() + " -e trace=write -e signal=none -xx -s 1000000 " +
                                    SCC_PROGRAM + " < " + casePath + ".in > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::vector<std::string> writes = writesIn(readFile(log.name()));

        std::string joined;
        for (std::size_t i = 0; i < writes.size(); ++i) {
            const std::string& write = writes[i];
            joined += write;
            SCOPED_TRACE("write " + std::to_string(i) + ": \"" + write + "\"");
            EXPECT_TRUE(endsWith(write, "\n") || endsWithPrompt(write));
            // Inside a write a line break may only begin its text, or end the banner, which
            // goes out with the first prompt.
            const std::size_t inner =
                i == 0 && write.compare(0, banner.size(), banner) == 0 ? banner.size() : 1;
            const std::size_t lineBreak = write.find('\n', inner);
            EXPECT_TRUE(lineBreak == std::string::npos || lineBreak + 1 == write.size());
        }
        EXPECT_EQ(joined, readFile(casePath + ".out"));
    }
}

}  // namespace
