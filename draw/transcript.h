// What a transcript of scc says about its run: the graph as its last adjacency printout shows it,
// the order in which the first pass finished the vertices, the vertex each second-pass search
// started from, and the component of every vertex. Knows nothing of drawing.
#pragma once

#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct RecordedRun {
    int vertexCount = 0;
    std::vector<std::vector<int>> lists;  // per vertex, its targets in the order accepted
    std::vector<int> finishOrder;         // every vertex, in the order the first pass pushed it
    std::vector<int> searchRoots;         // per component, the vertex its search started from
    std::vector<int> componentOf;         // per vertex
    int componentCount = 0;
    // The lines of the analysis and the report as the transcript has them, from the reversal's
    // heading to the last vertex's component, without the empty lines: two headings, a line per
    // vertex finished, the second pass's heading, a line per component's search, then the report.
    std::vector<std::string> analysisLines;
};

// A transcript that cannot be read as a complete run, at its 1-based line `line`.
class TranscriptError : public std::runtime_error {
public:
    TranscriptError(int line, const std::string& problem)
        : std::runtime_error("line " + std::to_string(line) + ": " + problem) {}
};

// The largest graph whose transcript is read: larger ones are no picture anyone could read.
constexpr int maxDrawnVertices = 100000;

// Reads the complete standard output of one run of scc, line by line, and refuses it at the
// first line that scc could not have written there, or whose analysis contradicts the graph of
// its last adjacency printout. Trailing blanks and carriage returns, which copies and editors
// add or take away, are passed over.
RecordedRun readTranscript(std::istream& transcript);
RecordedRun readTranscript(std::string_view transcript);
