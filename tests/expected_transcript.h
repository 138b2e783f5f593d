// The transcripts that tests expect of scc, written here from its messages and rules, apart from
// the program and from scc-draw's reader, for runs too large to keep as hand-worked files.
#pragma once

#include <string>
#include <vector>

// The analysis's trace lines as scc writes them, without their line breaks: the one place the
// tests hold them.
namespace traceText {
inline const std::string reversal = "SCC Constructor: Creating reverse graph...";
inline const std::string firstPass = "SCC Constructor: Compare to original graph...";
inline std::string pushing(int v) {
    return "dfsSCC() pushing " + std::to_string(v) + " onto stack";
}
inline const std::string secondPass =
    "SCC Constructor Running DFS on ORIGINAL graph, in reverse-post order from REVERSE graph...: ";
inline std::string phaseTwo(int v) {
    return "constructor phase 2:  getting reading to call dfs on vid = " + std::to_string(v);
}
}  // namespace traceText

// The analysis and the report, from the reversal's heading to the last vertex's component: the
// push line of every vertex in `finishOrder`, the phase-2 line of every root in `searchRoots`,
// and `componentOf`, the component of each vertex.
inline std::string analysisText(const std::vector<int>& finishOrder,
                                const std::vector<int>& searchRoots,
                                const std::vector<int>& componentOf, int componentCount) {
    std::string text = "\n" + traceText::reversal + "\n\n" + traceText::firstPass + "\n";
    for (int v : finishOrder)
        text += traceText::pushing(v) + "\n";
    text += "\n" + traceText::secondPass + "\n";
    for (int v : searchRoots)
        text += traceText::phaseTwo(v) + "\n";
    text +=
        "\nSTRONGLY CONNECTED COMPONENTS: \n"
        "This graph has " +
        std::to_string(componentCount) +
        " separate components, (each one is numbered, and is strongly-connected).\n"
        "Components are listed below per vertex as (vertex id : strongly-connected-component "
        "id)\n" +
        std::string(71, '-') + "\n";
    for (std::size_t v = 0; v < componentOf.size(); ++v)
        text += std::to_string(v) + " : " + std::to_string(componentOf[v]) + "\n";
    return text;
}

// The whole transcript of `n` vertices and the ending pair at once. Without edges every vertex
// is its own component: the first pass stacks 0 to n-1 in turn, the second pops them from n-1
// down, and vertex v gets component n-1-v.
inline std::string noEdgesTranscript(int n) {
    const std::string highest = std::to_string(n - 1);
    std::vector<int> finishOrder, searchRoots, componentOf;
    for (int v = 0; v < n; ++v) {
        finishOrder.push_back(v);
        searchRoots.push_back(n - 1 - v);
        componentOf.push_back(n - 1 - v);
    }
    return "Directed Graphs - Strongly Connnected Components (Solution) \n"
           " How many nodes do you want in your graph(ex: 10)? "
           "NOTE: All vertex IDs must be from zero to " +
           highest +
           " (inclusive)\n"
           "Enter pairs of ids, or any negative pair of values when done entering pairs\n"
           "\nEnter 2 vertex IDs (an edge pair), each between 0 and " +
           highest +
           " (separated by a space, then return): \n"
           "Ready to perform topological sort\n" +
           analysisText(finishOrder, searchRoots, componentOf, n);
}
