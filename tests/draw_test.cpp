// scc-draw: its reading of transcripts, its answers to bad input and bad options, and the SVG it
// renders for random runs of scc, read back with a real XML parser.

#include <graphviz/gvc.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cgraph_text.h"
#include "draw_run.h"
#include "layout_budget.h"
#include "picture.h"
#include "picture_parts.h"
#include "ranking.h"
#include "render.h"
#include "transcript.h"
#include "xml_check.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// A case's transcript with its lines changed by `edit`, 1-based line numbers in mind.
std::string editedCase(const std::string& name,
                       const std::function<void(std::vector<std::string>&)>& edit) {
    std::vector<std::string> lines = linesOf(caseOutput(name));
    edit(lines);
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::string editedWorkedRun(const std::function<void(std::vector<std::string>&)>& edit) {
    return editedCase("worked_run", edit);
}

TEST(TranscriptReader, TakesTheWholeStoryOfTheWorkedRun) {
    const RecordedRun run = readTranscript(caseOutput("worked_run"));
    EXPECT_EQ(run.vertexCount, 3);
    EXPECT_EQ(run.lists, (std::vector<std::vector<int>>{{1}, {0, 2}, {}}));
    EXPECT_EQ(run.finishOrder, (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(run.searchRoots, (std::vector<int>{2, 0}));
    EXPECT_EQ(run.componentOf, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(run.componentCount, 2);
}

TEST(TranscriptReader, TakesTheLastPrintoutPastRetriesAndRefusals) {
    // Refusals and retry messages continue the lines of the prompts; the last printout is the
    // graph, and a run without pairs has every vertex and no edge.
    const RecordedRun refused = readTranscript(caseOutput("refused_pairs"));
    EXPECT_EQ(refused.lists, (std::vector<std::vector<int>>{{1}, {}, {}, {}, {}}));
    const RecordedRun noPairs = readTranscript(caseOutput("no_edges"));
    EXPECT_EQ(noPairs.lists, std::vector<std::vector<int>>(4));
    EXPECT_EQ(noPairs.componentOf, (std::vector<int>{3, 2, 1, 0}));
}

// What copies and editors do to a transcript: trailing blanks taken off (the banner, the prompts
// and every adjacency list end in one), CRLF line ends, a last line break lost or doubled.
TEST(TranscriptReader, ReadsACopyAsTheTranscriptItWas) {
    const std::string original = caseOutput("refused_pairs");
    const RecordedRun expected = readTranscript(original);
    const auto eachLine = [&](const std::function<std::string(const std::string&)>& change) {
        std::string text;
        for (const std::string& line : linesOf(original))
            text += change(line);
        return text;
    };
    const std::string copies[] = {
        eachLine([](const std::string& line) {
            return line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
        }),
        eachLine([](const std::string& line) { return line + "\r\n"; }),
        eachLine([](const std::string& line) { return line + "\t\n"; }),
        eachLine([](const std::string& line) {
            return line.substr(0, line.find_last_not_of(' ') + 1) + "\r\n";
        }),
        original.substr(0, original.size() - 1),
        original + "\n\n",
    };
    for (const std::string& copy : copies) {
        const RecordedRun run = readTranscript(copy);
        EXPECT_EQ(run.lists, expected.lists);
        EXPECT_EQ(run.componentOf, expected.componentOf);
    }
}

// Transcripts at the edges of what scc writes: the longest lines that a count allows, a star's
// hub pointing at every other vertex, and the widest number a refusal can name.
TEST(TranscriptReader, TakesTheLongestListsAndTheWidestRefusedIds) {
    std::string star = "200\n";
    for (int v = 1; v < 200; ++v)
        star += "0 " + std::to_string(v) + "\n";
    const RecordedRun hub = readTranscript(runProgram(star + "-1 -1\n").output);
    ASSERT_EQ(hub.lists.size(), 200u);
    EXPECT_EQ(hub.lists[0].size(), 199u);
    EXPECT_EQ(hub.componentCount, 200);

    const RecordedRun widest =
        readTranscript(runProgram("3\n2147483647 1\n1 2147483647\n0 1\n-1 -1\n").output);
    EXPECT_EQ(widest.lists, (std::vector<std::vector<int>>{{1}, {}, {}}));
}

// An input that holds `ready` characters at a time, as a pipe holds what its writer has written
// so far; with none ready it still gives them one at a time, as an unbuffered stream does.
class PiecewiseInput : public std::streambuf {
public:
    PiecewiseInput(std::string whole, std::size_t readyAtOnce)
        : text(std::move(whole)), ready(readyAtOnce) {}

protected:
    int_type underflow() override {
        if (handedOver == text.size())
            return traits_type::eof();
        if (ready == 0)
            return traits_type::to_int_type(text[handedOver]);
        char* const from = text.data() + handedOver;
        handedOver += std::min(ready, text.size() - handedOver);
        setg(from, from, text.data() + handedOver);
        return traits_type::to_int_type(*from);
    }
    int_type uflow() override {
        if (ready > 0)
            return std::streambuf::uflow();
        return handedOver == text.size() ? traits_type::eof()
                                         : traits_type::to_int_type(text[handedOver++]);
    }

private:
    std::string text;
    std::size_t ready;
    std::size_t handedOver = 0;
};

// Lines, a retry storm among them, cut anywhere across what the input holds ready.
TEST(TranscriptReader, ReadsAnInputHandedOverAFewCharactersAtATime) {
    for (const char* name : {"refused_pairs", "retry_rule"}) {
        const std::string original = caseOutput(name);
        std::string withCrLf;
        for (const std::string& line : linesOf(original))
            withCrLf += line + "\r\n";
        const RecordedRun expected = readTranscript(original);
        for (const std::string& text : {original, withCrLf}) {
            for (const std::size_t ready : {0, 1, 2, 7, 64}) {
                PiecewiseInput pieces(text, ready);
                std::istream input(&pieces);
                const RecordedRun run = readTranscript(input);
                EXPECT_EQ(run.lists, expected.lists) << name << ", " << ready << " ready";
                EXPECT_EQ(run.analysisLines, expected.analysisLines)
                    << name << ", " << ready << " ready";
            }
        }
    }
}

// Every refusal names the first line that scc could not have written and what it would have
// written there: a printout that does not follow from the one before, or a report or trace that
// contradicts the edges of the last printout, since its picture would be wrong.
TEST(BadInput, GetsOneLineNamingTheProblemAndLeavesNoPicture) {
    struct Case {
        const char* what;
        std::string input;
        std::string problem;
    };
    const std::string reportOrder =
        ": the components of the last printout, numbered in the order the second pass finds them";
    const std::string latestUnplaced = ": the latest-finished vertex not yet in a component is ";
    const Case cases[] = {
        {"not a transcript", "hello\n",
         "line 1: not a transcript of scc: it does not begin with scc's banner"},
        {"nothing at all", "",
         "line 1: not a transcript of scc: it does not begin with scc's banner"},
        {"binary bytes without a line break", std::string(100000, '\0'),
         "line 1: not a transcript of scc: the line is longer than any that scc writes here"},
        // The first line's bound is 512 characters: one of that length is read, and judged.
        {"a first line as long as the bound", std::string(512, 'x') + "\n",
         "line 1: not a transcript of scc: it does not begin with scc's banner"},
        {"a first line past the bound", std::string(513, 'x') + "\n",
         "line 1: not a transcript of scc: the line is longer than any that scc writes here"},
        {"no line with the ids", editedWorkedRun([](auto& lines) {
             lines[1] = " How many nodes do you want in your graph(ex: 10)? ";
         }),
         "line 2: not a transcript of scc: no line names the valid vertex ids"},
        {"the highest id a line can hold", editedWorkedRun([](auto& lines) {
             lines[1].replace(lines[1].find("to 2 "), 5, "to 9223372036854775807 ");
         }),
         "line 2: a graph of 9223372036854775808 vertices is too large to draw"},
        {"a negative node count", caseOutput("negative_node_count"),
         "line 2: the run was given a negative node count and has no graph"},
        {"a run that ran out of memory", editedWorkedRun([](auto& lines) {
             lines.resize(26);
             lines.push_back("Out of memory. Abort.");
         }),
         "line 27: the run ran out of memory before its report"},
        {"cut before the report", editedWorkedRun([](auto& lines) { lines.resize(35); }),
         "line 36: the transcript ends early: expected an empty line"},
        {"cut inside the report", editedWorkedRun([](auto& lines) { lines.resize(42); }),
         "line 43: the transcript ends early: expected \"2 : 0\"" + reportOrder},
        {"a printout heading deleted",
         editedWorkedRun([](auto& lines) { lines.erase(lines.begin() + 17); }),
         "line 18: expected \"Adjacencies: All Vertices and their respective adj lists:\" or "
         "\"Ready to perform topological sort\""},
        {"a list that cannot be read",
         editedWorkedRun([](auto& lines) { lines[19] = "1-> 0, x, "; }),
         "line 20: the adjacency list of vertex 1 cannot be read"},
        {"a list naming a vertex outside the graph",
         editedWorkedRun([](auto& lines) { lines[19] = "1-> 0, 3, "; }),
         "line 20: vertex 3 is outside 0 to 2"},
        // Each printout follows from the one before, whichever the last.
        {"an edge too many", editedWorkedRun([](auto& lines) { lines[12] = "0-> 1, 2, "; }),
         "line 14: expected \"1->\": the pair's one edge went to the list of vertex 0"},
        {"an edge missing", editedWorkedRun([](auto& lines) { lines[13] = "1-> "; }),
         "line 15: a pair that no line refused adds an edge, and this printout shows none"},
        {"an edge in the middle of a list",
         editedWorkedRun([](auto& lines) { lines[19] = "1-> 2, 0, "; }),
         "line 20: expected \"1-> 0,\", or it with one target more: a pair adds its edge at the "
         "end of its "
         "source's list"},
        {"a self-loop", editedWorkedRun([](auto& lines) { lines[6] = "0-> 0, "; }),
         "line 7: the list of vertex 0 holds itself: scc refuses a self-loop with \"AddEdge: edge "
         "0, 0is a "
         "self-referencing loop. Abort.\""},
        {"a target listed twice", editedWorkedRun([](auto& lines) {
             lines[12] = "0-> 1, 1, ";
             lines[13] = "1-> ";
         }),
         "line 13: the list of vertex 0 holds 1 already: scc refuses a duplicate with \"addAdj(): "
         "duplicate "
         "adjacency 1 already exists for 0. Ignorning add for 1\""},
        {"a number scc does not write so",
         editedWorkedRun([](auto& lines) { lines[6] = "0-> 01, "; }),
         "line 7: the adjacency list of vertex 0 cannot be read"},
        {"a negative zero", editedWorkedRun([](auto& lines) { lines[6] = "0-> -0, "; }),
         "line 7: the adjacency list of vertex 0 cannot be read"},
        {"a list's last target dropped", editedWorkedRun([](auto& lines) { lines[18] = "0-> "; }),
         "line 19: expected \"0-> 1,\", or it with one target more: a pair adds its edge at the "
         "end of its "
         "source's list"},
        {"an out-of-bounds refusal with another graph's bound",
         editedCase("refused_pairs",
                    [](auto& lines) { lines[4].replace(lines[4].find("0, 4."), 5, "0, 9."); }),
         "line 5: expected \"AddEdge: edge 7, 7is out of bounds 0, 4. Abort.\""},
        {"a duplicate refused for another target",
         editedCase("refused_pairs", [](auto& lines) { lines[39].back() = '2'; }),
         "line 40: expected \"addAdj(): duplicate adjacency 1 already exists for 0. Ignorning add "
         "for 1\""},
        {"a refusal with a changed printout",
         editedCase("refused_pairs", [](auto& lines) { lines[7] = "0-> 1, "; }),
         "line 8: expected \"0->\": a refused pair leaves the lists as they were"},
        {"a duplicate refused that is not listed", editedWorkedRun([](auto& lines) {
             lines[10] +=
                 "addAdj(): duplicate adjacency 2 already exists for 1. Ignorning add for 2";
             lines.insert(lines.begin() + 11, "");
         }),
         "line 11: the list of vertex 1 does not hold 2: scc adds the edge and refuses nothing"},
        {"a pair within the graph refused as out of bounds",
         editedCase("refused_pairs",
                    [](auto& lines) { lines[4].replace(lines[4].find("7, 7"), 4, "1, 2"); }),
         "line 5: vertices 1 and 2 are within 0 to 4, which scc does not refuse as out of bounds"},
        {"a value refused as out of bounds past the range scc reads",
         editedCase(
             "refused_pairs",
             [](auto& lines) { lines[4].replace(lines[4].find("7, 7"), 4, "3000000000, 1"); }),
         "line 5: scc reads no value past 2147483647 into a pair: it answers one with its retry "
         "message"},
        {"a self-loop refused outside the graph",
         editedCase("refused_pairs",
                    [](auto& lines) { lines[13].replace(lines[13].find("2, 2"), 4, "5, 5"); }),
         "line 14: expected \"AddEdge: edge 5, 5is out of bounds 0, 4. Abort.\": scc refuses a "
         "vertex outside "
         "the graph before a self-loop"},
        {"a finish line moved",
         editedWorkedRun([](auto& lines) { std::swap(lines[28], lines[29]); }),
         "line 29: expected \"dfsSCC() pushing 1 onto stack\": the first pass, replayed on the "
         "reversed "
         "graph of the last printout, finishes vertex 1 here"},
        {"a vertex finished twice, none missing", editedWorkedRun([](auto& lines) {
             lines.insert(lines.begin() + 31, "dfsSCC() pushing 2 onto stack");
         }),
         "line 32: expected an empty line"},
        {"two second-pass lines swapped",
         editedWorkedRun([](auto& lines) { std::swap(lines[33], lines[34]); }),
         "line 34: expected \"constructor phase 2:  getting reading to call dfs on vid = 2\"" +
             latestUnplaced + "2"},
        {"a second pass that misses a component",
         editedWorkedRun([](auto& lines) { lines.erase(lines.begin() + 34); }),
         "line 35: expected \"constructor phase 2:  getting reading to call dfs on vid = 0\"" +
             latestUnplaced + "0"},
        {"a count that the edges do not give",
         editedWorkedRun([](auto& lines) { lines[37].replace(15, 1, "3"); }),
         "line 38: expected \"This graph has 2 separate components, (each one is numbered, and is "
         "strongly-connected).\": the graph of the last printout has 2 strongly connected "
         "components"},
        {"a vertex missing from the report",
         editedWorkedRun([](auto& lines) { lines.erase(lines.begin() + 41); }),
         "line 42: expected \"1 : 1\"" + reportOrder},
        {"a component number equal to the count",
         editedWorkedRun([](auto& lines) { lines[42] = "2 : 2"; }),
         "line 43: expected \"2 : 0\"" + reportOrder},
        // The edge 1 -> 2 would lead from component 0 up to component 1.
        {"a report whose edge leads to a higher number", editedWorkedRun([](auto& lines) {
             lines[40] = "0 : 0";
             lines[41] = "1 : 0";
             lines[42] = "2 : 1";
         }),
         "line 41: expected \"0 : 1\"" + reportOrder},
        {"two vertices of one component apart",
         editedWorkedRun([](auto& lines) { lines[40] = "0 : 0"; }),
         "line 41: expected \"0 : 1\"" + reportOrder},
        {"more after the report", caseOutput("worked_run") + "0 : 1\n",
         "line 44: the transcript goes on after its component report"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        const DrawRun run = runDraw({"-o", folder.file("run.svg")}, c.input);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.errors, "scc-draw: standard input: " + c.problem + "\n");
        EXPECT_EQ(folder.entries(), std::vector<std::string>());
    }
}

// The largest graph the reader takes, whose DOT is written within seconds, and one vertex more.
TEST(BadInput, ALargerGraphThanTheLargestDrawnIsRefusedAtItsNodeCount) {
    const auto noEdges = [](int vertices) {
        return runProgram(std::to_string(vertices) + "\n-1 -1\n").output;
    };
    const auto start = std::chrono::steady_clock::now();
    const DrawRun largest = runDraw({"-T", "dot"}, noEdges(maxDrawnVertices));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(largest.exitStatus, 0) << largest.errors;
    EXPECT_NE(largest.output.find("cluster_99999"), std::string::npos);

    const DrawRun tooLarge = runDraw({"-T", "dot"}, noEdges(maxDrawnVertices + 1));
    EXPECT_EQ(tooLarge.exitStatus, 1);
    EXPECT_EQ(
        tooLarge.errors,
        "scc-draw: standard input: line 2: a graph of 100001 vertices is too large to draw\n");
}

// An input that is no transcript ends at once, whatever it would go on to hold.
TEST(BadInput, ADirectoryOrAnEndlessDeviceEndsAtOnce) {
    TemporaryFolder folder;
    const DrawRun directory = runDraw({"-T", "svg", folder.name()}, "");
    EXPECT_EQ(directory.exitStatus, 1);
    EXPECT_EQ(directory.errors, "scc-draw: cannot read " + folder.name() + ": Is a directory\n");

    const auto start = std::chrono::steady_clock::now();
    const DrawRun zeros = runDraw({"-T", "svg", "/dev/zero"}, "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(zeros.exitStatus, 1);
    EXPECT_EQ(zeros.errors,
              "scc-draw: /dev/zero: line 1: not a transcript of scc: the line is "
              "longer than any that scc writes here\n");
}

TEST(BadCommand, GetsOneLineAndNoPicture) {
    struct Case {
        std::vector<std::string> arguments;
        std::string problem;
    };
    TemporaryFolder folder;
    const Case cases[] = {
        {{"-x"}, "unknown option -x (see scc-draw --help)"},
        {{"--colour"}, "unknown option --colour (see scc-draw --help)"},
        {{"-T", "jpg"}, "unknown format jpg (dot, svg, png, pdf or html)"},
        {{"-o", folder.file("run.jpg")},
         "cannot tell the format from " + folder.file("run.jpg") + "; give -T FORMAT"},
        {{"-o"}, "option -o needs a value"},
        {{"--layout-seconds"}, "option --layout-seconds needs a value"},
        {{"--layout-seconds", "0"},
         "--layout-seconds takes a whole number of seconds from 1 to 86400, not 0"},
        {{"--layout-seconds", "2s"},
         "--layout-seconds takes a whole number of seconds from 1 to 86400, not 2s"},
        {{"--layout-seconds=0"},
         "--layout-seconds takes a whole number of seconds from 1 to 86400, not 0"},
        {{"--layout=dot"}, "--layout takes whole or composed, not dot"},
        // Graphviz's engine would replace both layouts, and their bounds with them.
        {{"-Glayout=dot", "--layout=composed"},
         "-Glayout cannot choose Graphviz's engine: the program lays out with its own, whole or "
         "box by box as --layout says"},
        {{"--layout=whole", "-Glayout=nop2"},
         "-Glayout cannot choose Graphviz's engine: the program lays out with its own, whole or "
         "box by box as --layout says"},
        {{"/no/such/transcript"}, "cannot read /no/such/transcript: No such file or directory"},
        {{"-o", "/no/such/folder/run.svg"},
         "cannot write /no/such/folder/run.svg: No such file or directory"},
        {{"a.txt", "b.txt"}, "one transcript at a time: a.txt and b.txt"},
        {{"-Gdpi"}, "option -G needs name=value, as in -Gdpi=300"},
        {{"-N=red"}, "option -N needs name=value, as in -Gdpi=300"},
        {{"--steps", "--map"}, "the steps are replayed on the graph, not on the map of components"},
        {{"--steps", "-T", "svg"},
         "--steps writes an html page, not the format that -T svg asks for"},
        // Graphviz copies some values into the SVG as they stand.
        {{"-T", "svg", "-Nfontname=\"><script>alert(1)</script>"},
         "-Nfontname cannot hold <, >, \" or & in SVG or the page, whose markup would take it for "
         "its own"},
        {{"--steps", "-Glabel=R&D"},
         "-Glabel cannot hold <, >, \" or & in SVG or the page, whose markup would take it for its "
         "own"},
        {{"--steps", "-Nhref=javascript:alert(1)"},
         "-Nhref must be an http, https or mailto address or a relative path in SVG or the page"},
        {{"-T", "svg", "-EheadURL=JavaScript:alert(1)"},
         "-EheadURL must be an http, https or mailto address or a relative path in SVG or the "
         "page"},
        {{"-T", "svg", "-Nhref= javascript:alert(1)"},
         "-Nhref must be an http, https or mailto address or a relative path in SVG or the page"},
        // Graphviz expands its escapes after the check: \L is the label, here a script's link.
        {{"-T", "svg", "-Nlabel=javascript:alert(1)", "-NURL=\\L"},
         "-NURL cannot hold a Graphviz escape such as \\N or \\L in SVG or the page, where it "
         "would "
         "expand into an unchecked link"},
        {{"--steps", "-ElabelURL=x\\E"},
         "-ElabelURL cannot hold a Graphviz escape such as \\N or \\L in SVG or the page, where it "
         "would expand into an unchecked link"},
        {{"-T", "pdf", "-GURL=\\G"},
         "-GURL cannot hold a Graphviz escape such as \\N or \\L in PDF, where it would expand "
         "into "
         "an unchecked link"},
        {{"-T", "pdf", "-Nhref=javascript:alert(1)"},
         "-Nhref must be an http, https or mailto address or a relative path in PDF"},
        // Opened from disk, a path from the root is the reader's own file; two slashes, a host.
        {{"--steps", "-NURL=/etc/passwd"},
         "-NURL must be an http, https or mailto address or a relative path in SVG or the page"},
        {{"-T", "pdf", "-NURL=//evil.example/x"},
         "-NURL must be an http, https or mailto address or a relative path in PDF"},
        // Nothing the picture would read or fetch from outside itself once opened.
        {{"-T", "svg", "-Gstylesheet=http://host/s.css"},
         "-Gstylesheet would make the picture read a file from outside it in SVG or the page"},
        {{"--steps", "-Nimage=http:/host/x.png"},
         "-Nimage would make the picture read a file from outside it in SVG or the page"},
        {{"-T", "svg", "-Nshapefile=/some/file.png"},
         "-Nshapefile would make the picture read a file from outside it in SVG or the page"},
        {{"-T", "svg", "-Gimagepath=/etc"},
         "-Gimagepath would make the picture read a file from outside it in SVG or the page"},
        // Nothing that an XML body cannot hold, nor an id that the page's own parts have.
        {{"-T", "svg", "-Nfontname=a\x01b"},
         "-Nfontname cannot hold control characters or bytes that are not UTF-8 in SVG or the "
         "page, "
         "which would not be well-formed"},
        {{"--steps", "-Ntooltip=\xc0\xaf"},
         "-Ntooltip cannot hold control characters or bytes that are not UTF-8 in SVG or the page, "
         "which would not be well-formed"},
        // A surrogate's three bytes look like UTF-8, but no character is one.
        {{"-T", "svg", "-Ntooltip=a\xed\xa0\x80"},
         "-Ntooltip cannot hold control characters or bytes that are not UTF-8 in SVG or the page, "
         "which would not be well-formed"},
        {{"--steps", "-Gid=run"},
         "-Gid cannot be set on the page, whose script finds its own parts by id"},
        // U+FFFE and U+FFFF are UTF-8 but no XML character: the SVG as Graphviz wrote it is parsed.
        {{"-T", "svg", "-Ntooltip=a\xef\xbf\xbe"},
         "-Ntooltip gave an SVG that is not well-formed XML, which no browser would show (expat: "
         "not well-formed (invalid token)); nothing written"},
        {{"--steps", "-Nlabel=\xef\xbf\xbf"},
         "-Nlabel gave an SVG that is not well-formed XML, which no browser would show (expat: not "
         "well-formed (invalid token)); nothing written"},
        // A canvas with nothing to draw on would be an empty file, and a success.
        {{"-T", "png", "-Gviewport=0,0"},
         "the picture's canvas would be 0 by 0 points, which Graphviz cannot draw; see -Gsize, "
         "-Gpad, -Gmargin and -Gviewport"},
        {{"-T", "svg", "-Gviewport=nan,3"},
         "the picture's canvas would be nan by 3 points, which Graphviz cannot draw; see -Gsize, "
         "-Gpad, -Gmargin and -Gviewport"},
        // Graphviz draws in the device's pixels: points enough can still make no pixel.
        {{"-T", "png", "-Gdpi=0.01"},
         "the picture's canvas would be 0.0878472 by 0.0739409 pixels at 0.01 dpi, which "
         "Graphviz cannot draw; see -Gdpi, -Gsize, -Gpad, -Gmargin and -Gviewport"},
        {{"-T", "svg", "-Gdpi=0.01"},
         "the picture's canvas would be 0.0878472 by 0.0739409 pixels at 0.01 dpi, which "
         "Graphviz cannot draw; see -Gdpi, -Gsize, -Gpad, -Gmargin and -Gviewport"},
        {{"-T", "png", "-Gviewport=1e6,10"},
         "the picture's canvas would be 13888.9 by 0.138889 pixels at 1 dpi, which Graphviz "
         "cannot draw; see -Gdpi, -Gsize, -Gpad, -Gmargin and -Gviewport"},
        {{"-T", "pdf", "-Gdpi=inf"},
         "-Gdpi takes a finite positive number of dots per inch, not inf"},
        {{"--steps", "-Gresolution=0"},
         "-Gresolution takes a finite positive number of dots per inch, not 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        const DrawRun run = runDraw(c.arguments, caseOutput("worked_run"));
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.errors, "scc-draw: " + c.problem + "\n");
        EXPECT_EQ(run.output, "");
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>());
}

TEST(BadCommand, AnUnwritableStandardOutputIsAFailureInEveryFormat) {
    for (const char* format : {"dot", "svg", "png", "pdf"}) {
        SCOPED_TRACE(format);
        DrawSetting toFull;
        toFull.standardOutput = "/dev/full";
        const DrawRun run = runDraw({"-T", format}, caseOutput("worked_run"), toFull);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.errors,
                  "scc-draw: cannot write to standard output: No space left on device\n");
    }
}

TEST(Command, HelpPrintsTheUsageAndVersionOneLine) {
    for (const char* help : {"-h", "--help"}) {
        const DrawRun run = runDraw({help}, "");
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.output.compare(0, 16, "usage: scc-draw "), 0) << run.output;
        EXPECT_EQ(run.errors, "");
    }
    const DrawRun version = runDraw({"--version"}, "");
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.output, "scc-draw " SCC_VERSION "\n");
}

// A long option takes its value as --name=value or as the next argument, alike.
TEST(Command, ALongOptionsValueComesEitherWay) {
    const DrawRun apart = runDraw({"-T", "svg", "--layout", "composed", "--layout-seconds", "30"},
                                  caseOutput("worked_run"));
    const DrawRun joined = runDraw({"-T", "svg", "--layout=composed", "--layout-seconds=30"},
                                   caseOutput("worked_run"));
    EXPECT_EQ(joined.exitStatus, 0) << joined.errors;
    EXPECT_EQ(joined.output, apart.output);
    EXPECT_NE(joined.output,
              runDraw({"-T", "svg", "--layout=whole"}, caseOutput("worked_run")).output);
}

// An ending asks for its format in any case, and -o - is standard output, as POSIX tools take
// it: with --steps the page, otherwise DOT, and no file named "-" is made.
TEST(Command, TheOutputsEndingInAnyCaseAndDashForStandardOutput) {
    TemporaryFolder folder;
    const DrawRun upper = runDraw({"-o", folder.file("run.SVG")}, caseOutput("worked_run"));
    EXPECT_EQ(upper.exitStatus, 0) << upper.errors;
    EXPECT_NE(readFile(folder.file("run.SVG")).find("<svg"), std::string::npos);
    // A dot that starts a name begins no ending: the file gets DOT, as a name without one does.
    const DrawRun hidden = runDraw({"-o", folder.file(".profile")}, caseOutput("worked_run"));
    EXPECT_EQ(hidden.exitStatus, 0) << hidden.errors;
    EXPECT_EQ(readFile(folder.file(".profile")).compare(0, 10, "digraph sc"), 0);

    DrawSetting inFolder;
    inFolder.folder = folder.name();
    const DrawRun dot = runDraw({"-o", "-"}, caseOutput("worked_run"), inFolder);
    EXPECT_EQ(dot.exitStatus, 0) << dot.errors;
    EXPECT_EQ(dot.output.compare(0, 10, "digraph sc"), 0) << dot.output.substr(0, 40);
    const DrawRun page = runDraw({"--steps", "-o", "-"}, caseOutput("worked_run"), inFolder);
    EXPECT_EQ(page.output.compare(0, 15, "<!DOCTYPE html>"), 0) << page.output.substr(0, 40);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{".profile", "run.SVG"}));
}

// The elements <g class="..."> of an SVG document, counted by class.
struct SvgGroups {
    int nodes = 0;
    int clusters = 0;
};

void countGroups(xmlNode* element, SvgGroups& groups) {
    for (xmlNode* child = element; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(child->name, BAD_CAST "g")) {
            xmlChar* const kind = xmlGetProp(child, BAD_CAST "class");
            if (kind != nullptr) {
                groups.nodes += xmlStrEqual(kind, BAD_CAST "node");
                groups.clusters += xmlStrEqual(kind, BAD_CAST "cluster");
                xmlFree(kind);
            }
        }
        countGroups(child->children, groups);
    }
}

TEST(Rendering, EveryRandomRunGivesAnSvgWithANodePerVertexAndABoxPerComponent) {
    std::mt19937 rng(20261221);
    for (int round = 0; round < 40; ++round) {
        const int n = std::uniform_int_distribution<int>(0, 50)(rng);
        std::ostringstream input;
        input << n << '\n';
        const int pairs = std::uniform_int_distribution<int>(0, 2 * n + 1)(rng);
        for (int i = 0; i < pairs; ++i)
            input << rng() % (n + 2) << ' ' << rng() % (n + 2) << '\n';
        input << "-1 -1\n";
        SCOPED_TRACE("input:\n" + input.str());
        const ProgramRun scc = runProgram(input.str());
        const RecordedRun recorded = readRun(scc.output);

        const DrawRun draw = runDraw({"-T", "svg"}, scc.output);
        ASSERT_EQ(draw.exitStatus, 0) << draw.errors;
        xmlDoc* const svg = xmlReadMemory(draw.output.data(), static_cast<int>(draw.output.size()),
                                          "picture.svg", nullptr, XML_PARSE_NONET);
        ASSERT_NE(svg, nullptr);
        SvgGroups groups;
        countGroups(xmlDocGetRootElement(svg), groups);
        xmlFreeDoc(svg);
        // A node for each vertex and each box's label, and one more: the key, or the note that
        // there is nothing to draw.
        EXPECT_EQ(groups.nodes, n + recorded.componentCount + 1);
        EXPECT_EQ(groups.clusters, recorded.componentCount);
        EXPECT_EQ(draw.errors, "");
    }
}

// What an SVG shows of a picture, for its geometry: the text of every box's label, as a box of
// its own, and points along every edge's path.
struct PictureGeometry {
    struct TextBox {
        double left, top, right, bottom;
        std::string text;
    };
    struct Circle {
        double x, y, radius;
    };
    std::vector<TextBox> labels;
    std::vector<std::pair<std::string, std::vector<std::pair<double, double>>>> edges;
    std::map<std::string, TextBox> boxes;  // by name (cluster_0, ...), as the rectangle drawn
    std::map<int, Circle> vertices;        // by id, as the outermost outline drawn
};

std::string propertyOf(xmlNode* element, const char* name) {
    xmlChar* const value = xmlGetProp(element, BAD_CAST name);
    std::string text = value == nullptr ? "" : reinterpret_cast<const char*>(value);
    xmlFree(value);
    return text;
}

std::string textOf(xmlNode* element) {
    xmlChar* const content = xmlNodeGetContent(element);
    std::string text = content == nullptr ? "" : reinterpret_cast<const char*>(content);
    xmlFree(content);
    return text;
}

xmlNode* childNamed(xmlNode* element, const char* name) {
    for (xmlNode* child = element->children; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE && xmlStrEqual(child->name, BAD_CAST name))
            return child;
    return nullptr;
}

// A label's text as wide as its letters could be (0.6 of the font's size each; Times's letters
// are narrower), from its ascent to its descent.
PictureGeometry::TextBox boxOfText(xmlNode* text) {
    const double x = std::stod(propertyOf(text, "x"));
    const double y = std::stod(propertyOf(text, "y"));
    const double size = std::stod(propertyOf(text, "font-size"));
    const std::string content = textOf(text);
    const double width = 0.6 * size * static_cast<double>(content.size());
    const std::string anchor = propertyOf(text, "text-anchor");
    const double left = anchor == "end" ? x - width : anchor == "middle" ? x - width / 2 : x;
    return {left, y - 0.8 * size, left + width, y + 0.25 * size, content};
}

// Points along a path of cubic Bezier pieces, as Graphviz writes an edge: M x,y C x,y x,y x,y ...
std::vector<std::pair<double, double>> pointsAlong(const std::string& path) {
    std::vector<double> numbers;
    for (std::size_t at = 0; (at = path.find_first_of("-0123456789.", at)) != std::string::npos;) {
        std::size_t used = 0;
        numbers.push_back(std::stod(path.substr(at), &used));
        at += used;
    }
    std::vector<std::pair<double, double>> points;
    const auto pointAt = [&](std::size_t k) {
        return std::pair{numbers[2 * k], numbers[2 * k + 1]};
    };
    for (std::size_t k = 0; 2 * (k + 3) + 1 < numbers.size(); k += 3) {
        const auto [x0, y0] = pointAt(k);
        const auto [x1, y1] = pointAt(k + 1);
        const auto [x2, y2] = pointAt(k + 2);
        const auto [x3, y3] = pointAt(k + 3);
        for (int step = 0; step <= 20; ++step) {
            const double t = step / 20.0;
            const double u = 1 - t;
            points.emplace_back(
                u * u * u * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3,
                u * u * u * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3);
        }
    }
    return points;
}

// The first element named `name` at any depth below `element`.
xmlNode* descendantNamed(xmlNode* element, const char* name) {
    for (xmlNode* child = element->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(child->name, BAD_CAST name))
            return child;
        if (xmlNode* const found = descendantNamed(child, name))
            return found;
    }
    return nullptr;
}

// The rectangle round a polygon's points, "x,y x,y ...".
PictureGeometry::TextBox rectangleOf(const std::string& points, const std::string& name) {
    PictureGeometry::TextBox box{1e300, 1e300, -1e300, -1e300, name};
    std::istringstream pairs(points);
    for (double x = 0, y = 0; pairs >> x && pairs.ignore(1) && pairs >> y;) {
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
               std::max(box.bottom, y), name};
    }
    return box;
}

// A vertex's outermost outline: the largest of its ellipses (a root has two), taken as a circle
// of its larger radius.
PictureGeometry::Circle outlineOf(xmlNode* node) {
    PictureGeometry::Circle outline{0, 0, 0};
    for (xmlNode* at = descendantNamed(node, "ellipse"); at != nullptr; at = at->next) {
        if (at->type != XML_ELEMENT_NODE || !xmlStrEqual(at->name, BAD_CAST "ellipse"))
            continue;
        const double radius =
            std::max(std::stod(propertyOf(at, "rx")), std::stod(propertyOf(at, "ry")));
        if (radius > outline.radius)
            outline = {std::stod(propertyOf(at, "cx")), std::stod(propertyOf(at, "cy")), radius};
    }
    return outline;
}

bool isVertexName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

void collectGeometry(xmlNode* element, PictureGeometry& geometry) {
    for (xmlNode* child = element; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(child->name, BAD_CAST "g")) {
            const std::string kind = propertyOf(child, "class");
            xmlNode* const title = childNamed(child, "title");
            const std::string name = title == nullptr ? "" : textOf(title);
            // A label of its own node, or the box's own, wherever a picture puts it.
            const bool isLabelNode =
                kind == "node" && name.compare(0, std::strlen(boxLabelPrefix), boxLabelPrefix) == 0;
            if ((isLabelNode || kind == "cluster") && childNamed(child, "text") != nullptr)
                geometry.labels.push_back(boxOfText(childNamed(child, "text")));
            if (kind == "edge")
                geometry.edges.emplace_back(
                    name, pointsAlong(propertyOf(childNamed(child, "path"), "d")));
            if (kind == "cluster" && childNamed(child, "polygon") != nullptr)
                geometry.boxes[name] =
                    rectangleOf(propertyOf(childNamed(child, "polygon"), "points"), name);
            if (kind == "node" && isVertexName(name))
                geometry.vertices[std::stoi(name)] = outlineOf(child);
        }
        collectGeometry(child->children, geometry);
    }
}

PictureGeometry geometryOf(const std::string& svgText) {
    xmlDoc* const svg = xmlReadMemory(svgText.data(), static_cast<int>(svgText.size()),
                                      "picture.svg", nullptr, XML_PARSE_NONET);
    PictureGeometry geometry;
    if (svg != nullptr)
        collectGeometry(xmlDocGetRootElement(svg), geometry);
    xmlFreeDoc(svg);
    return geometry;
}

// The worked run, a chain of five components, the README's larger example and 30 random runs of
// up to 40 vertices, each with what it is.
std::vector<std::pair<std::string, std::string>> picturedRuns() {
    std::vector<std::pair<std::string, std::string>> runs = {
        {"the worked run", caseOutput("worked_run")},
        {"a chain of five components", runProgram("5\n0 1\n1 2\n2 3\n3 4\n-1 -1\n").output},
        {"the larger example",
         runProgram(readFile(std::string(SCC_DOCS) + "/larger_example.in")).output},
    };
    std::mt19937 rng(40);
    for (int round = 0; round < 30; ++round) {
        const int n = std::uniform_int_distribution<int>(2, 40)(rng);
        std::ostringstream input;
        input << n << '\n';
        for (int pair = std::uniform_int_distribution<int>(0, 2 * n)(rng); pair > 0; --pair)
            input << rng() % n << ' ' << rng() % n << '\n';
        input << "-1 -1\n";
        runs.emplace_back("random input:\n" + input.str(), runProgram(input.str()).output);
    }
    return runs;
}

// Random input of `vertices` vertices and `pairs` pairs, the same for the same seed.
std::string randomInput(int vertices, int pairs, unsigned seed) {
    std::mt19937 rng(seed);
    std::ostringstream input;
    input << vertices << '\n';
    for (int pair = 0; pair < pairs; ++pair)
        input << rng() % vertices << ' ' << rng() % vertices << '\n';
    input << "-1 -1\n";
    return input.str();
}

// `pairs` components of two vertices joined both ways, each joined to the next: each box has its
// ways in and out, and dot lays out as many boxes with them in one process.
std::string chainOfPairs(int pairs) {
    std::ostringstream input;
    input << 2 * pairs << '\n';
    for (int p = 0; p < pairs; ++p) {
        input << 2 * p << ' ' << 2 * p + 1 << '\n' << 2 * p + 1 << ' ' << 2 * p << '\n';
        if (p + 1 < pairs)
            input << 2 * p + 1 << ' ' << 2 * p + 2 << '\n';
    }
    input << "-1 -1\n";
    return input.str();
}

// A picture of a run as laid out one way, with what it is, the run and its geometry.
struct LaidOutPicture {
    std::string what;
    bool isComposed;
    bool hasBoxesDrawnByForce;  // whose edges may pass over a vertex, as scc-draw then says
    RecordedRun run;
    PictureGeometry geometry;
};

// The pictured runs laid out whole and composed, and, composed alone, a run with one large
// component dense with edges, a run of 1,000 vertices, a chain of 600 boxes of two vertices and
// the larger example in the three other directions; drawn once for all the tests below.
const std::vector<LaidOutPicture>& laidOutPictures() {
    static const std::vector<LaidOutPicture> pictures = [] {
        std::vector<std::pair<std::string, std::string>> composedOnly = {
            {"300 vertices, 900 pairs", runProgram(randomInput(300, 900, 7)).output},
            {"1,000 vertices, 1,500 pairs", runProgram(randomInput(1000, 1500, 5)).output},
            {"600 two-vertex components in a chain", runProgram(chainOfPairs(600)).output},
        };
        std::vector<LaidOutPicture> laidOut;
        const auto draw = [&](const std::string& layout, const std::string& what,
                              const std::string& transcript, bool byForce,
                              const std::string& direction = "") {
            std::vector<std::string> options = {"-T", "svg", "--layout=" + layout};
            if (!direction.empty())
                options.push_back("-Grankdir=" + direction);
            const DrawRun drawn = runDraw(options, transcript);
            EXPECT_EQ(drawn.exitStatus, 0) << what << '\n' << drawn.errors;
            laidOut.push_back({layout + direction + ": " + what, layout == "composed", byForce,
                               readTranscript(transcript), geometryOf(drawn.output)});
        };
        for (const auto& [what, transcript] : picturedRuns()) {
            draw("whole", what, transcript, false);
            draw("composed", what, transcript, false);
        }
        for (const auto& [what, transcript] : composedOnly)
            draw("composed", what, transcript, true);
        // Edges between boxes leave and enter by the sides that the ranks follow each other to.
        for (const char* direction : {"LR", "BT", "RL"})
            draw("composed", "the larger example", picturedRuns()[2].second, false, direction);
        return laidOut;
    }();
    return pictures;
}

using Rectangle = PictureGeometry::TextBox;

bool holds(const Rectangle& box, std::pair<double, double> point) {
    return point.first >= box.left && point.first <= box.right && point.second >= box.top &&
           point.second <= box.bottom;
}

bool overlap(const Rectangle& a, const Rectangle& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

Rectangle squareOf(const PictureGeometry::Circle& c) {
    return {c.x - c.radius, c.y - c.radius, c.x + c.radius, c.y + c.radius, ""};
}

// No edge's path runs through the label of a box.
TEST(Rendering, NoEdgeCrossesAComponentsLabel) {
    for (const LaidOutPicture& picture : laidOutPictures()) {
        SCOPED_TRACE(picture.what);
        const PictureGeometry& geometry = picture.geometry;
        EXPECT_EQ(static_cast<int>(geometry.labels.size()), picture.run.componentCount);
        for (const auto& [edge, points] : geometry.edges) {
            ASSERT_FALSE(points.empty()) << edge;
            for (const Rectangle& label : geometry.labels) {
                const bool crosses =
                    std::any_of(points.begin(), points.end(),
                                [&](const auto& point) { return holds(label, point); });
                EXPECT_FALSE(crosses) << "the edge " << edge << " crosses the label " << label.text;
            }
        }
    }
}

// Every vertex stands wholly inside its own component's box and touches no other box, no two
// vertices overlap, and no two boxes do.
TEST(Rendering, EachVertexStandsInItsOwnBoxAloneAndNothingOverlaps) {
    for (const LaidOutPicture& picture : laidOutPictures()) {
        SCOPED_TRACE(picture.what);
        const PictureGeometry& geometry = picture.geometry;
        ASSERT_EQ(static_cast<int>(geometry.vertices.size()), picture.run.vertexCount);
        ASSERT_EQ(static_cast<int>(geometry.boxes.size()), picture.run.componentCount);
        for (const auto& [vertex, circle] : geometry.vertices) {
            const std::string own = "cluster_" + std::to_string(picture.run.componentOf[vertex]);
            const Rectangle square = squareOf(circle);
            const Rectangle& box = geometry.boxes.at(own);
            EXPECT_TRUE(square.left >= box.left && square.right <= box.right &&
                        square.top >= box.top && square.bottom <= box.bottom)
                << "vertex " << vertex << " is not wholly inside " << own;
            for (const auto& [name, other] : geometry.boxes)
                EXPECT_TRUE(name == own || !overlap(square, other))
                    << "vertex " << vertex << " touches " << name;
            for (auto other = geometry.vertices.upper_bound(vertex);
                 other != geometry.vertices.end(); ++other) {
                const double apart =
                    std::hypot(circle.x - other->second.x, circle.y - other->second.y);
                EXPECT_GE(apart, circle.radius + other->second.radius)
                    << "vertices " << vertex << " and " << other->first << " overlap";
            }
        }
        for (auto box = geometry.boxes.begin(); box != geometry.boxes.end(); ++box)
            for (auto other = std::next(box); other != geometry.boxes.end(); ++other)
                EXPECT_FALSE(overlap(box->second, other->second))
                    << box->first << " and " << other->first << " overlap";
    }
}

// The tail and head of an edge named as the SVG names it, "tail->head".
std::pair<int, int> endsOf(const std::string& edge) {
    const std::size_t arrow = edge.find("->");
    return {std::stoi(edge.substr(0, arrow)), std::stoi(edge.substr(arrow + 2))};
}

// Every edge of the run is drawn once, from its tail's outline to its head's, and, composed, an
// edge between two components passes through no third component's box: it runs in the open
// between them. dot's own layout of the whole picture crosses a box now and then.
TEST(Rendering, EveryEdgeRunsOnceFromItsTailToItsHeadAndThroughNoOtherBox) {
    // The room an arrowhead and the outline's stroke take between a path's end and the outline.
    constexpr double reach = 16;
    for (const LaidOutPicture& picture : laidOutPictures()) {
        SCOPED_TRACE(picture.what);
        const PictureGeometry& geometry = picture.geometry;
        std::map<std::string, int> drawn;
        for (const auto& [edge, points] : geometry.edges)
            ++drawn[edge];
        for (int from = 0; from < picture.run.vertexCount; ++from) {
            for (int to : picture.run.lists[from]) {
                const std::string name = std::to_string(from) + "->" + std::to_string(to);
                EXPECT_EQ(drawn[name], 1) << name;
            }
        }
        const auto isNear = [&](std::pair<double, double> point, int vertex, double slack) {
            const PictureGeometry::Circle& c = geometry.vertices.at(vertex);
            const double apart = std::hypot(point.first - c.x, point.second - c.y);
            return apart >= c.radius - slack && apart <= c.radius + slack;
        };
        for (const auto& [edge, points] : geometry.edges) {
            const auto [from, to] = endsOf(edge);
            ASSERT_FALSE(points.empty()) << edge;
            EXPECT_TRUE(isNear(points.front(), from, 2)) << edge << " does not leave its tail";
            EXPECT_TRUE(isNear(points.back(), to, reach)) << edge << " does not reach its head";
            const int tailBox = picture.run.componentOf[from];
            const int headBox = picture.run.componentOf[to];
            for (const auto& [name, box] : geometry.boxes) {
                if (!picture.isComposed || name == "cluster_" + std::to_string(tailBox) ||
                    name == "cluster_" + std::to_string(headBox))
                    continue;
                // A lambda of C++17 may not capture a structured binding.
                const auto& other = box;
                const bool crosses =
                    std::any_of(points.begin(), points.end(),
                                [&](const auto& point) { return holds(other, point); });
                EXPECT_FALSE(crosses) << edge << " passes through " << name;
            }
        }
    }
}

// No edge passes over a vertex other than its own two ends, where dot draws every box: a box
// dense enough to be drawn by force may leave some, and scc-draw says how many.
TEST(Rendering, NoEdgePassesOverAVertexNotItsOwn) {
    // The outline's stroke, which an edge leaving or reaching a vertex beside it may graze.
    constexpr double stroke = 1;
    for (const LaidOutPicture& picture : laidOutPictures()) {
        if (picture.hasBoxesDrawnByForce)
            continue;
        SCOPED_TRACE(picture.what);
        for (const auto& [edge, points] : picture.geometry.edges) {
            const auto [from, to] = endsOf(edge);
            for (const auto& [vertex, outline] : picture.geometry.vertices) {
                // A lambda of C++17 may not capture a structured binding.
                const auto& c = outline;
                const bool passesOver =
                    vertex != from && vertex != to &&
                    std::any_of(points.begin(), points.end(), [&](const auto& point) {
                        return std::hypot(point.first - c.x, point.second - c.y) <
                               c.radius - stroke;
                    });
                EXPECT_FALSE(passesOver) << edge << " passes over vertex " << vertex;
            }
        }
    }
}

// The replay page holds its pictures, whose steps are data: the passes' own, which groups
// nothing, and the grouped one of the report, where dot lays them out quickly; past that, the
// grouped one alone (as a composed layout is). A transcript that cannot be drawn leaves no
// page, as it leaves no picture.
TEST(Rendering, TheReplayPageHoldsItsPicturesAndIsRefusedAsAPictureIs) {
    TemporaryFolder folder;
    // Graphviz's pictures, beside the small samples of the page's key.
    const auto picturesIn = [](const std::string& html) {
        std::size_t pictures = 0;
        for (std::size_t at = html.find("class=\"graph\""); at != std::string::npos;
             at = html.find("class=\"graph\"", at + 1))
            ++pictures;
        return pictures;
    };
    const DrawRun composed =
        runDraw({"--steps", "--layout=composed", "-o", "-"}, caseOutput("worked_run"));
    EXPECT_EQ(composed.exitStatus, 0) << composed.errors;
    EXPECT_EQ(picturesIn(composed.output), 1u);
    const DrawRun page =
        runDraw({"--steps", "-o", folder.file("run.html")}, caseOutput("worked_run"));
    EXPECT_EQ(page.exitStatus, 0) << page.errors;
    const std::string html = readFile(folder.file("run.html"));
    EXPECT_EQ(html.compare(0, 15, "<!DOCTYPE html>"), 0);
    EXPECT_EQ(picturesIn(html), 2u);
    const std::size_t passes = html.find("class=\"graph\"");
    const std::size_t grouped = html.find("class=\"graph\"", passes + 1);
    EXPECT_EQ(html.substr(passes, grouped - passes).find("cluster"), std::string::npos);
    EXPECT_NE(html.find("class=\"cluster\"", grouped), std::string::npos);
    EXPECT_EQ(html.find("<script src"), std::string::npos);

    const DrawRun refused =
        runDraw({"-o", folder.file("cut.html")}, caseOutput("worked_run").substr(0, 900));
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(std::count(refused.errors.begin(), refused.errors.end(), '\n'), 1) << refused.errors;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"run.html"});
}

// A run drawn: its transcript, an option of scc-draw's or none, and the file it must draw.
struct Drawing {
    std::string transcript;
    const char* option;
    std::string expected;
};

DrawRun drawAs(const char* format, const Drawing& drawing) {
    std::vector<std::string> arguments = {"-T", format};
    if (drawing.option != nullptr)
        arguments.push_back(drawing.option);
    return runDraw(arguments, drawing.transcript);
}

// The user's -G, -N and -E values win over the program's own: each is set on the graph, on every
// vertex or on every edge in the DOT, and shows in the SVG; the key and the boxes' labels keep
// their look.
TEST(Rendering, TheUsersAttributesWinOverThePrograms) {
    struct Case {
        std::string option;
        std::string name;
        std::string value;
        std::function<bool(const std::string&)> showsInSvg;
    };
    const auto holds = [](const std::string& text) {
        return [text](const std::string& svg) { return svg.find(text) != std::string::npos; };
    };
    const auto isWide = [](const std::string& svg) {
        const std::size_t width = svg.find("<svg width=\"");
        const std::size_t height = svg.find("height=\"", width);
        return std::stod(svg.substr(width + 12)) > std::stod(svg.substr(height + 8));
    };
    const Case cases[] = {
        {"-N", "shape", "box",
         [](const std::string& svg) { return svg.find("<ellipse") == std::string::npos; }},
        {"-N", "fillcolor", "#123456", holds("fill=\"#123456\"")},
        {"-N", "fontname", "Courier", holds("font-family=\"Courier")},
        {"-N", "label", "vertex", holds(">vertex</text>")},
        {"-E", "style", "dotted", holds("stroke-dasharray=\"1,5\"")},
        {"-E", "color", "#abcdef", holds("stroke=\"#abcdef\"")},
        {"-E", "penwidth", "3", holds("stroke-width=\"3\"")},
        {"-G", "rankdir", "LR", isWide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option + c.name + "=" + c.value);
        const std::string option = c.option + c.name + "=" + c.value;
        const DrawRun dot = runDraw({"-T", "dot", option}, caseOutput("worked_run"));
        ASSERT_EQ(dot.exitStatus, 0) << dot.errors;
        const GraphPointer graph(agmemread(dot.output.c_str()));
        ASSERT_NE(graph, nullptr);
        Agraph_t* const g = graph.get();
        char* const name = const_cast<char*>(c.name.c_str());
        if (c.option == "-G") {
            EXPECT_EQ(std::string(agget(g, name)), c.value);
        }
        for (Agnode_t* node = agfstnode(g); node != nullptr; node = agnxtnode(g, node)) {
            const std::string vertex = agnameof(node);
            const bool isVertex =
                std::all_of(vertex.begin(), vertex.end(), [](char d) { return std::isdigit(d); });
            if (c.option == "-N") {
                EXPECT_EQ(agget(node, name) == c.value, isVertex) << vertex;
            }
            for (Agedge_t* edge = agfstout(g, node); c.option == "-E" && edge != nullptr;
                 edge = agnxtout(g, edge))
                EXPECT_EQ(agget(edge, name) == c.value, isVertex) << vertex;
        }
        const DrawRun svg = runDraw({"-T", "svg", option}, caseOutput("worked_run"));
        ASSERT_EQ(svg.exitStatus, 0) << svg.errors;
        EXPECT_TRUE(c.showsInSvg(svg.output));
    }
}

// Asked for dot's newer ranking, a composed layout still draws: the parts keep the older one.
TEST(Rendering, ANewerRankingAskedForStillGivesAComposedPicture) {
    for (const char* value : {"true", "false"}) {
        const DrawRun run =
            runDraw({"--layout=composed", "-T", "svg", std::string("-Gnewrank=") + value},
                    caseOutput("worked_run"));
        EXPECT_EQ(run.exitStatus, 0) << value << ": " << run.errors;
    }
}

// Links that run nothing are taken into SVG, and DOT, which Graphviz writes escaped, takes any
// value.
TEST(Rendering, HarmlessLinksAndAnyValueInDotAreTaken) {
    for (const std::string link :
         {"https://example.org/runs", "http://example.org", "mailto:teacher@example.org",
          "HTTPS://example.org", "runs/1.svg", "#step=3", "notes.html?run=1"}) {
        SCOPED_TRACE(link);
        const DrawRun svg = runDraw({"-T", "svg", "-Nhref=" + link}, caseOutput("worked_run"));
        EXPECT_EQ(svg.exitStatus, 0) << svg.errors;
        EXPECT_NE(svg.output.find("xlink:href=\"" + link + "\""), std::string::npos);
    }
    const DrawRun dot = runDraw({"-T", "dot", "-Nlabel=<b>R&D</b>"}, caseOutput("worked_run"));
    EXPECT_EQ(dot.exitStatus, 0) << dot.errors;
    // Text past ASCII, and an id of the user's own in a picture, which no script of ours reads.
    const DrawRun words = runDraw({"-T", "svg", "-Ntooltip=\u00e9t\u00e9 \u65e5\u672c", "-Gid=run"},
                                  caseOutput("worked_run"));
    EXPECT_EQ(words.exitStatus, 0) << words.errors;
    EXPECT_NE(words.output.find("\u00e9t\u00e9 \u65e5\u672c"), std::string::npos);
}

// The DOT of each fixture's run, against the DOT worked out by hand from its transcript.
TEST(Rendering, TheDotOfEachRunIsTheOneWorkedOutByHand) {
    const std::string fixtures = SCC_DRAW_CASES;
    const Drawing drawings[] = {
        {caseOutput("worked_run"), nullptr, fixtures + "/worked_run.dot"},
        {caseOutput("worked_run"), "--map", fixtures + "/worked_run.map.dot"},
        {caseOutput("no_edges"), nullptr, fixtures + "/no_edges.dot"},
        {caseOutput("zero_nodes"), nullptr, fixtures + "/zero_nodes.dot"},
        {caseOutput("refused_pairs"), nullptr, fixtures + "/refused_pairs.dot"},
    };
    for (const Drawing& drawing : drawings) {
        SCOPED_TRACE(drawing.expected);
        const DrawRun run = drawAs("dot", drawing);
        EXPECT_EQ(run.exitStatus, 0) << run.errors;
        EXPECT_EQ(run.output, readFile(drawing.expected));
    }
}

// The line on which Graphviz names its version in an SVG it wrote, or "" where there is none.
std::string graphvizVersionLine(const std::string& svg) {
    const std::size_t at = svg.find("<!-- Generated by graphviz version");
    return at == std::string::npos ? "" : svg.substr(at, svg.find('\n', at) - at);
}

// The README's pictures are what scc-draw draws now; docs/make-pictures draws them anew. Another
// version of Graphviz lays them out otherwise, so there the comparison says nothing.
TEST(Rendering, TheReadmesPicturesAreWhatSccDrawDrawsNow) {
    const std::string docs = SCC_DOCS;
    const std::string larger = runProgram(readFile(docs + "/larger_example.in")).output;
    const Drawing drawings[] = {
        {caseOutput("worked_run"), nullptr, docs + "/worked_run.svg"},
        {larger, nullptr, docs + "/larger_example.svg"},
        {larger, "--map", docs + "/larger_example_map.svg"},
    };
    for (const Drawing& drawing : drawings) {
        SCOPED_TRACE(drawing.expected);
        const DrawRun run = drawAs("svg", drawing);
        ASSERT_EQ(run.exitStatus, 0) << run.errors;
        const std::string picture = readFile(drawing.expected);
        if (graphvizVersionLine(run.output) != graphvizVersionLine(picture))
            GTEST_SKIP() << "the pictures were drawn by another version of Graphviz: "
                         << graphvizVersionLine(picture);
        EXPECT_EQ(run.output, picture);
    }
}

// A bitmap too large for image tools even at the lowest resolution is refused, with no file: here
// ranks 10,000 inches apart.
TEST(Rendering, ABitmapTooLargeEvenAtTheLowestResolutionIsRefused) {
    TemporaryFolder folder;
    const DrawRun run =
        runDraw({"-Granksep=10000", "-o", folder.file("run.png")}, caseOutput("worked_run"));
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.errors.rfind("scc-draw: a bitmap of the picture would be ", 0), 0u) << run.errors;
    EXPECT_NE(
        run.errors.find(
            " even at 1 dpi, past 16384; draw it as SVG or PDF, or its components with --map\n"),
        std::string::npos)
        << run.errors;
    EXPECT_EQ(folder.entries(), std::vector<std::string>());
}

// The ranks that the edges span, all together.
int totalLength(const std::vector<int>& ranks, const std::vector<RankedEdge>& edges) {
    int total = 0;
    for (const RankedEdge& e : edges)
        total += ranks[static_cast<std::size_t>(e.head)] - ranks[static_cast<std::size_t>(e.tail)];
    return total;
}

// dot's own ranks of the graph, as its layout leaves them. One context serves every layout, as
// in scc-draw: this Graphviz's text plugin keeps names from a context after it is freed.
std::vector<int> ranksByDot(GVC_t* context, int nodes, const std::vector<RankedEdge>& edges) {
    const GraphPointer graph(agopen(text("ranked"), Agdirected, nullptr));
    std::vector<Agnode_t*> made;
    made.reserve(static_cast<std::size_t>(nodes));
    for (int v = 0; v < nodes; ++v)
        made.push_back(agnode(graph.get(), text(std::to_string(v)), 1));
    for (const RankedEdge& e : edges) {
        Agedge_t* const edge = agedge(graph.get(), made[static_cast<std::size_t>(e.tail)],
                                      made[static_cast<std::size_t>(e.head)], nullptr, 1);
        set(edge, "minlen", std::to_string(e.minlen));
    }
    EXPECT_EQ(gvLayout(context, graph.get(), "dot"), 0);
    std::vector<int> ranks;
    ranks.reserve(made.size());
    for (Agnode_t* node : made)
        ranks.push_back(ND_rank(node));
    gvFreeLayout(context, graph.get());
    return ranks;
}

// A source joined to the end of a long chain belongs next to it, not at the top where the
// longest paths put it: 5 + 1 rather than 5 + 5.
TEST(MapRanks, PutEachNodeWhereItsEdgesAreShortestInAll) {
    std::vector<RankedEdge> chain;
    chain.reserve(6);
    for (int v = 0; v < 5; ++v)
        chain.push_back({v, v + 1, 1});
    chain.push_back({6, 5, 1});
    const std::vector<int> ranks = tightestRanks(7, chain);
    EXPECT_EQ(ranks, (std::vector<int>{0, 1, 2, 3, 4, 5, 4}));
}

// On random graphs without cycles, with edges of least lengths 1 to 3 and parts that no edge
// joins, each edge at least its least length and all of them together as short as dot makes them.
TEST(MapRanks, AreAsShortInAllAsDotsOwnOnRandomGraphs) {
    const std::unique_ptr<GVC_t, decltype(&gvFreeContext)> context(gvContext(), &gvFreeContext);
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        const int nodes = std::uniform_int_distribution<int>(1, 60)(rng);
        std::vector<RankedEdge> edges;
        std::set<std::pair<int, int>> joined;
        for (int pair = std::uniform_int_distribution<int>(0, 2 * nodes)(rng); pair > 0; --pair) {
            const int a = static_cast<int>(rng() % static_cast<unsigned>(nodes));
            const int b = static_cast<int>(rng() % static_cast<unsigned>(nodes));
            if (a != b && joined.insert({std::min(a, b), std::max(a, b)}).second)
                edges.push_back({std::min(a, b), std::max(a, b), 1 + static_cast<int>(rng() % 3)});
        }
        const std::vector<int> ranks = tightestRanks(nodes, edges);
        for (const RankedEdge& e : edges)
            EXPECT_GE(
                ranks[static_cast<std::size_t>(e.head)] - ranks[static_cast<std::size_t>(e.tail)],
                e.minlen);
        EXPECT_EQ(totalLength(ranks, edges),
                  totalLength(ranksByDot(context.get(), nodes, edges), edges))
            << "round " << round << ", " << nodes << " nodes, " << edges.size() << " edges";
    }
}

// The bounds on a layout, each alone at its boundary, and together; the key counts for nothing.
TEST(LayoutBounds, EachBoundHoldsAloneAtItsBoundary) {
    struct Case {
        LayoutSize size;
        LayoutEffort effort;
        LayoutKind kind = LayoutKind::whole;
    };
    // Whole, a box weighs as much as nine nodes or edges; composed, a tangle costs little.
    const Case cases[] = {
        {{1200, 0}, LayoutEffort::slow},
        {{1201, 0}, LayoutEffort::tooLarge},
        {{0, 16000}, LayoutEffort::slow},
        {{0, 16001}, LayoutEffort::tooLarge},
        {{1000, 7000}, LayoutEffort::slow},
        {{1000, 7001}, LayoutEffort::tooLarge},
        {{0, 0, 0, 120000}, LayoutEffort::slow},
        {{0, 0, 0, 120001}, LayoutEffort::tooLarge},
        {{550, 5000, 0, 20000}, LayoutEffort::quick},
        {{551, 0}, LayoutEffort::slow},
        {{0, 5001}, LayoutEffort::slow},
        {{0, 0, 0, 20001}, LayoutEffort::slow},
        {{1000, 6000, 0, 1000000}, LayoutEffort::quick, LayoutKind::composed},
        {{1001, 0}, LayoutEffort::slow, LayoutKind::composed},
        {{0, 6001}, LayoutEffort::slow, LayoutKind::composed},
        {{9000, 200000}, LayoutEffort::slow, LayoutKind::composed},
        {{9001, 0}, LayoutEffort::tooLarge, LayoutKind::composed},
        {{0, 200001}, LayoutEffort::tooLarge, LayoutKind::composed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(effortOf(c.size, c.kind), c.effort)
            << c.size.boxes << " boxes, " << c.size.nodesAndEdges << " nodes and edges, tangle "
            << c.size.tangle;

    const RecordedRun run = readTranscript(caseOutput("worked_run"));
    const LayoutSize withKey = layoutSizeOf(pictureOfGraph(run, true).get());
    const LayoutSize withoutKey = layoutSizeOf(pictureOfGraph(run, false).get());
    EXPECT_EQ(withKey.boxes, 2);
    EXPECT_EQ(withKey.nodesAndEdges, 3 + 3);
    // Component 1 holds 0 and 1, joined both ways: one pair, as few as join them.
    EXPECT_EQ(withKey.cycleEdges, 0);
    EXPECT_EQ(withKey.tangle, 0);
    // Three vertices joined round a triangle: one pair more than joins them, in a box of three.
    const RecordedRun triangle =
        readTranscript(runProgram("3\n0 1\n1 2\n2 0\n1 0\n-1 -1\n").output);
    const LayoutSize triangleSize = layoutSizeOf(pictureOfGraph(triangle, true).get());
    EXPECT_EQ(triangleSize.cycleEdges, 1);
    EXPECT_EQ(triangleSize.tangle, 3);
    EXPECT_EQ(withoutKey.nodesAndEdges, withKey.nodesAndEdges);
}

// Twelve components, more than the palette's eight colours: every box gets a colour Graphviz
// knows, or it would say so on standard error.
TEST(Rendering, EveryBoxGetsAColourOfThePalettePastItsEighth) {
    const DrawRun run = runDraw({"-T", "svg"}, runProgram("12\n-1 -1\n").output);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_NE(run.output.find("component 11"), std::string::npos);
}

// What Graphviz says reaches the user as the program's own line, never as Graphviz's own, and
// once, though the replay page lays out two pictures with the same attributes.
TEST(Rendering, GraphvizsWarningsAreTheProgramsSaidOnce) {
    for (const char* format : {"svg", "html"}) {
        SCOPED_TRACE(format);
        const DrawRun run = runDraw({"-T", format, "-Ecolor=nosuchcolour", "-Nshape=foo"},
                                    caseOutput("worked_run"));
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.errors,
                  "scc-draw: Graphviz: using box for unknown shape foo\n"
                  "scc-draw: Graphviz: nosuchcolour is not a known color.\n");
    }
}

// Two edges from one component to another are one edge of the map.
TEST(Rendering, TheMapJoinsTwoComponentsOnce) {
    const DrawRun run = runDraw({"-T", "dot", "--map"},
                                runProgram("4\n0 1\n1 0\n2 3\n3 2\n0 2\n1 3\n-1 -1\n").output);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    std::size_t edges = 0;
    for (std::size_t at = run.output.find("->"); at != std::string::npos;
         at = run.output.find("->", at + 2))
        ++edges;
    EXPECT_EQ(edges, 1u) << run.output;
}

// A PNG's size, from its IHDR chunk, and its resolution, from its pHYs chunk.
struct PngSize {
    unsigned width = 0;
    unsigned height = 0;
    unsigned pixelsPerMetre = 0;
};

unsigned bigEndian(const std::string& bytes, std::size_t at) {
    unsigned value = 0;
    for (std::size_t i = at; i < at + 4 && i < bytes.size(); ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

PngSize pngSizeOf(const std::string& png) {
    if (png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || png.compare(12, 4, "IHDR") != 0)
        return {};
    const std::size_t physical = png.find("pHYs");
    const unsigned pixelsPerMetre =
        physical == std::string::npos ? 0 : bigEndian(png, physical + 4);
    return {bigEndian(png, 16), bigEndian(png, 20), pixelsPerMetre};
}

// The width of an SVG picture in points, which are 1/72 inch.
double svgWidthInPoints(const std::string& svg) {
    const std::size_t at = svg.find("<svg width=\"");
    return at == std::string::npos ? 0 : std::stod(svg.substr(at + 12));
}

// The size and resolution read back from the file: at 144 dpi a PNG has two pixels per point of
// the picture.
TEST(Rendering, APngComesAt144DpiOrAsDotsOwnDpiSays) {
    const std::string transcript = caseOutput("worked_run");
    const double points = svgWidthInPoints(runDraw({"-T", "svg", "--no-key"}, transcript).output);
    ASSERT_GT(points, 50);
    const DrawRun standard = runDraw({"-T", "png", "--no-key"}, transcript);
    ASSERT_EQ(standard.exitStatus, 0) << standard.errors;
    EXPECT_NEAR(pngSizeOf(standard.output).width, 2 * points, 3);
    EXPECT_EQ(pngSizeOf(standard.output).pixelsPerMetre, 5669u);
    EXPECT_EQ(standard.errors, "");
    // dot's -G comes after the program's own attributes.
    const DrawRun sharper = runDraw({"-T", "png", "--no-key", "-Gdpi=288"}, transcript);
    EXPECT_NEAR(pngSizeOf(sharper.output).width, 4 * points, 5);
    EXPECT_EQ(pngSizeOf(sharper.output).pixelsPerMetre, 11339u);
    // A canvas of a point by a hundred still holds pixels: 2 by 200 of them.
    const DrawRun narrow = runDraw({"-T", "png", "-Gviewport=1,100"}, transcript);
    ASSERT_EQ(narrow.exitStatus, 0) << narrow.errors;
    EXPECT_EQ(pngSizeOf(narrow.output).width, 2u);
    EXPECT_EQ(pngSizeOf(narrow.output).height, 200u);
}

// A chain of 90 components is a tall, narrow picture: over 16,384 pixels at 144 dpi, with a pad
// of one value, which Graphviz takes for both sides, or without.
TEST(Rendering, APngPastTheLargestSizeIsDrawnAtALowerResolutionAndSaysSo) {
    std::string input = "90\n";
    for (int v = 1; v < 90; ++v)
        input += std::to_string(v) + " " + std::to_string(v - 1) + "\n";
    const std::string transcript = runProgram(input + "-1 -1\n").output;
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-T", "png"}, {"-T", "png", "-Gpad=5"}}) {
        SCOPED_TRACE(options.back());
        const DrawRun run = runDraw(options, transcript);
        ASSERT_EQ(run.exitStatus, 0) << run.errors;
        const PngSize size = pngSizeOf(run.output);
        EXPECT_LE(size.height, 16384u);
        EXPECT_GT(size.height, 16000u);
        EXPECT_EQ(run.errors.rfind("scc-draw: the picture would be ", 0), 0u) << run.errors;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    }
}

// The check of a picture's XML is told its last piece: an element left open is a fault.
TEST(XmlCheck, FindsAnElementLeftOpenAndPassesAWholeDocument) {
    const std::optional<XmlFault> open = firstXmlFault("<svg>");
    ASSERT_TRUE(open.has_value());
    EXPECT_EQ(open->what, "no element found");
    EXPECT_FALSE(firstXmlFault("<svg><g/></svg>").has_value());
    const std::optional<XmlFault> stray = firstXmlFault("<svg>\n<g></svg>");
    ASSERT_TRUE(stray.has_value());
    EXPECT_EQ(stray->line, 2);
}

// The user's canvas options come after the layout, and the resolution is lowered for the canvas
// they make: each here would be over 40,000 pixels wide at 144 dpi. The lowered resolution is
// the one that fits the canvas that Graphviz then draws, neither less nor more. The pad and the
// margin are on the sides alone, and the run a row, so that the bitmaps stay small.
TEST(Rendering, TheCanvasOptionsOfABitmapAreWithinItsLargestSize) {
    std::string input = "10\n";
    for (int v = 1; v < 10; ++v)
        input += std::to_string(v - 1) + " " + std::to_string(v) + "\n";
    const std::string transcript = runProgram(input + "-1 -1\n").output;
    const std::vector<std::string> canvasOptions[] = {
        {"-Gsize=200,200!", "-Grankdir=LR"},
        {"-Gpad=150,0"},
        {"-Gmargin=150,0"},
        {"-Gviewport=30000,10"},
    };
    for (const std::vector<std::string>& options : canvasOptions) {
        SCOPED_TRACE(options.front());
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"-T", "png"});
        const DrawRun run = runDraw(arguments, transcript);
        ASSERT_EQ(run.exitStatus, 0) << run.errors;
        long wouldBe = 0, dpi = 0, fitted = 0;
        ASSERT_EQ(std::sscanf(run.errors.c_str(),
                              "scc-draw: the picture would be %ld pixels on its longer side at %ld "
                              "dpi; it is drawn at %ld dpi",
                              &wouldBe, &dpi, &fitted),
                  3)
            << run.errors;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        const PngSize size = pngSizeOf(run.output);
        const double longerSide = std::max(size.width, size.height);
        EXPECT_LE(longerSide, 16384);
        EXPECT_NEAR(longerSide, static_cast<double>(wouldBe) * fitted / dpi, 2);
    }
}

}  // namespace
