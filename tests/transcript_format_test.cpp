// scc writes its transcript with the texts of main.cpp, and scc-draw reads it with those of
// draw/transcript.cpp. The cases' expected outputs hold scc to its texts; here the reader is held
// to the same outputs: every case that has a graph is read, as the run its lists give.

#include <dirent.h>
#include <gtest/gtest.h>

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
    ASSERT_GT(names.size(), 20u);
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

}  // namespace
