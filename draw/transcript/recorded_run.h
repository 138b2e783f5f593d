// A run of scc as its transcript records it: the graph, the first pass's finish order, the
// second pass's search roots, every vertex's component, and every step of both passes. What
// every stage after the reader reads, and what the reader's phases fill in.
#pragma once

#include <string>
#include <utility>
#include <vector>

// What a depth-first search finds at the end of an edge as it looks at the edge's cell: a target
// not yet reached, which it descends to (tree); one whose search is still open (back); one whose
// search is over and began after its own (forward), or before (cross).
enum class EdgeKind : unsigned char { none, tree, back, forward, cross };

// One thing the analysis did, in the order the program did it. Both passes are replayed in full:
// the reversed graph's lists as scc builds them, start vertices in ascending order, each list
// walked from its head, a target passed over once reached.
struct AnalysisEvent {
    enum class Kind : unsigned char {
        reversal,      // the reversal's heading: scc builds the reversed graph
        firstPass,     // the line after the reversal: the first pass, on the reversed graph, begins
        startReached,  // the first pass's start vertex `vertex`, reached already: passed over
        reach,         // `vertex` reached, through `edge`; with no edge, a search starts there
        passOver,      // a cell of `vertex`'s list looked at, whose target is reached already
        finish,        // the search of `vertex` is over; in the first pass, its push line
        secondPass,    // the second pass's heading
        popReached,    // `vertex` popped, reached already: passed over without a line
        popUnreached,  // `vertex` popped, not reached yet: its phase-2 line, then its search
        report,        // the component report, from its heading to the last vertex's line
    };
    Kind kind;
    int vertex = -1;
    int edge = -1;  // the edge whose cell was looked at, as its place in edgesOf(run)
    EdgeKind edgeKind = EdgeKind::none;
    int line = -1;  // the place in analysisLines of the last line the event wrote, if it wrote one
};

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
    std::vector<AnalysisEvent> events;  // both passes, from the reversal's heading to the report
};

// Every edge of the run, as the pair of its source and target, taken list by list in the order
// of the vertices and of each list: the numbering of an AnalysisEvent's `edge`, in both passes.
std::vector<std::pair<int, int>> edgesOf(const RecordedRun& run);

// The largest graph whose transcript is read: larger ones are no picture anyone could read.
constexpr int maxDrawnVertices = 100000;
