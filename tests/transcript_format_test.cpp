// scc writes its transcript with the texts of main.cpp, and scc-draw reads it with those of
// draw/transcript/. The cases' expected outputs hold scc to its texts; here the reader is held
// to the same outputs: every case that has a graph is read, as the run its lists give. The
// README's example session is held to the worked run's case, so that it shows what scc writes.

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "whole_run.h"

namespace {

std::vector<std::string> caseNames() {
    std::vector<std::string> names;
    DIR* const folder = opendir(SCC_CASES);
    for (dirent* entry; folder != nullptr && (entry = readdir(folder)) != nullptr;) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".out") == 0)
            names.push_back(name.substr(0, name.size() - 4));
    }
    if (folder != nullptr)
        closedir(folder);
    return names;
}

TEST(TranscriptFormat, EveryCaseWithAGraphIsReadAsTheRunItRecords) {
    const std::vector<std::string> names = caseNames();
    // Read from the cases' own folder: the worked run, one refused at its count and one with
    // refused pairs among them.
    for (const char* needed : {"worked_run", "negative_node_count", "refused_pairs"})
        ASSERT_NE(std::find(names.begin(), names.end(), needed), names.end()) << needed;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = std::string(SCC_CASES) + "/" + name;
        const std::string transcript = readFile(path + ".out");
        if (!readFile(path + ".status").empty()) {
            // The runs that end with status 1 had a negative node count and no graph.
            EXPECT_THROW(readTranscript(transcript), TranscriptError);
            continue;
        }
        const RecordedRun run = readRun(transcript);
        expectAnalysisOf(run.lists, run);
    }
}

// The indented block that follows the first line beginning with `lead`, without its indent.
std::string indentedBlockAfter(const std::string& text, const std::string& lead) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line) && line.compare(0, lead.size(), lead) != 0) {
    }
    std::string block;
    std::string blankLines;  // kept only when indented lines follow them
    while (std::getline(lines, line) && (line.empty() || line.compare(0, 4, "    ") == 0)) {
        if (line.empty()) {
            blankLines += "\n";
            continue;
        }
        if (!block.empty())
            block += blankLines;
        blankLines.clear();
        block += line.substr(4) + "\n";
    }
    return block;
}

TEST(TranscriptFormat, TheReadmesExampleIsTheWorkedRun) {
    const std::string readme = readFile(SCC_README);
    const std::string cases = SCC_CASES;
    EXPECT_EQ(indentedBlockAfter(readme, "Input, one value pair"),
              readFile(cases + "/worked_run.in"));
    EXPECT_EQ(indentedBlockAfter(readme, "Output (the typed input"),
              readFile(cases + "/worked_run.out"));
}

}  // namespace
