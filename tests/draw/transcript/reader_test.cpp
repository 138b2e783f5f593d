// scc-draw's reading of transcripts, and its answers to a transcript it cannot read.

#include <graphviz/gvc.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "draw/draw_run.h"
#include "picture/cgraph_text.h"
#include "transcript/transcript.h"

namespace {

// Transcripts are read here in two ways: readTranscript is called directly and the fields of its
// RecordedRun are compared, or scc-draw is run as a program and its exit status, error text and
// leftover files are compared. The texts come from recorded cases, from fresh runs through
// runProgram, and from recorded cases altered by editedCase. Altering goes through linesOf, which
// takes the line breaks off, so whoever joins the lines again chooses the line ends. The edits
// address lines by position and the expected errors quote line numbers, so a change to a recorded
// case moves both.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // A last line without a break still counts as a line, and a break at the very end adds no
    // empty line after it: "a\nb" and "a\nb\n" both give two lines. A '\r' would stay at the end
    // of its line.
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

// The worked run has 3 vertices and takes the pairs 0 1, 1 0 and 1 2, with a printout after each.
// Index i holds line i + 1: the lists of the three printouts start at indexes 6, 12 and 18, the
// finish lines at 28, the second pass at 33, the component count is at 37 and the report fills 40
// to 42, the last line.
std::string editedWorkedRun(const std::function<void(std::vector<std::string>&)>& edit) {
    return editedCase("worked_run", edit);
}

TEST(TranscriptReader, TakesTheWholeStoryOfTheWorkedRun) {
    const RecordedRun run = readTranscript(caseOutput("worked_run"));
    EXPECT_EQ(run.vertexCount, 3);
    EXPECT_EQ(run.lists, (std::vector<std::vector<int>>{{1}, {0, 2}, {}}));
    // The first pass follows the edges reversed: 1 to 0, 0 to 1 and 2 to 1. From 0 it goes on to
    // 1, which has nowhere new to go and finishes first, then 0 finishes, and 2 is searched last.
    EXPECT_EQ(run.finishOrder, (std::vector<int>{1, 0, 2}));
    // The second pass takes the finish order from its end and follows the edges as given. Vertex 2
    // reaches nothing and is component 0 alone; 0 is the next one unplaced and reaches 1, so both
    // get number 1. That gives the roots 2, 0 and the numbers {1, 1, 0} below.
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
    // This is four empty lists, one for each vertex, and not one list of four: a vertex without
    // edges still has its entry.
    EXPECT_EQ(noPairs.lists, std::vector<std::vector<int>>(4));
    // Without edges the vertices finish in the order 0, 1, 2, 3, and the second pass starts from
    // the last. So vertex 3 gets number 0 and vertex 0 gets number 3.
    EXPECT_EQ(noPairs.componentOf, (std::vector<int>{3, 2, 1, 0}));
}

// What copies and editors do to a transcript: trailing blanks taken off (the banner, the prompts
// and every adjacency list end in one), CRLF line ends, some lines' and not others' (so that a
// list's line differs from the same line of the printout before it only there), a last line
// break lost or doubled.
TEST(TranscriptReader, ReadsACopyAsTheTranscriptItWas) {
    const std::string original = caseOutput("refused_pairs");
    // The untouched text goes through the same reader, so this test shows only that the copies
    // agree with it. That its lists are right is checked in the test above.
    const RecordedRun expected = readTranscript(original);
    // `change` returns a line together with its line end, since linesOf has taken the '\n' off; a
    // change that returned no break would run two lines together.
    const auto eachLine = [&](const std::function<std::string(const std::string&)>& change) {
        std::string text;
        for (const std::string& line : linesOf(original))
            text += change(line);
        return text;
    };
    const std::string copies[] = {
        eachLine([](const std::string& line) {
            // For an empty or all-blank line find_last_not_of gives npos, and npos + 1 wraps round
            // to 0, so substr gives an empty line instead of throwing.
            return line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
        }),
        eachLine([](const std::string& line) { return line + "\r\n"; }),
        eachLine([](const std::string& line) { return line + "\t\n"; }),
        eachLine([](const std::string& line) {
            return line.substr(0, line.find_last_not_of(' ') + 1) + "\r\n";
        }),
        eachLine([lineNumber = 0](const std::string& line) mutable {
            return line + (++lineNumber % 3 == 0 ? "\r\n" : "\n");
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
    // An assertion that ends the test, because the next line indexes the first list.
    ASSERT_EQ(hub.lists.size(), 200u);
    EXPECT_EQ(hub.lists[0].size(), 199u);
    // The hub's 199 edges lead away from it and none leads back, so no two vertices reach each
    // other and each is a component of its own.
    EXPECT_EQ(hub.componentCount, 200);

    // 2147483647 is the largest value of a 32-bit int. It stands once as the source and once as
    // the target of a pair, and both pairs are outside 0 to 2, so the pair 0 1 after them gives
    // the only edge.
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
    // Called when the get area is used up. With `ready` above 0 it opens the next piece as the get
    // area and counts the whole piece as handed over at once: 10 characters with 7 ready come as 7
    // and then 3. With `ready` 0 it only peeks: no get area is set and handedOver stays, so asking
    // again gives the same character.
    int_type underflow() override {
        if (handedOver == text.size())
            return traits_type::eof();
        if (ready == 0)
            return traits_type::to_int_type(text[handedOver]);
        char* const from = text.data() + handedOver;
        handedOver += std::min(ready, text.size() - handedOver);
        // The get area points straight into `text`, so `text` must not change or move while a
        // stream reads from it.
        setg(from, from, text.data() + handedOver);
        return traits_type::to_int_type(*from);
    }
    // The inherited uflow calls underflow and then steps the get area's pointer. With `ready` 0
    // there is no get area to step through, so the character is consumed here by advancing
    // handedOver; without this override unbuffered reading could not move on.
    int_type uflow() override {
        if (ready > 0)
            return std::streambuf::uflow();
        // to_int_type keeps a character with its high bit set from being mistaken for the end of
        // the input, which a plain conversion from a signed char could do.
        return handedOver == text.size() ? traits_type::eof()
                                         : traits_type::to_int_type(text[handedOver++]);
    }

private:
    std::string text;
    std::size_t ready;
    // With `ready` above 0 this is the end of the piece now open, which may be ahead of what the
    // stream has consumed; with 0 it is the position of the next character.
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
            // 0 takes the path without a get area, and 1 refills for every character, which parts
            // each '\r' from its '\n'. 2, 7 and 64 cut at places that shift from line to line.
            for (const std::size_t ready : {0, 1, 2, 7, 64}) {
                // Reading uses the buffer up, so each size gets a new one. The stream does not own
                // it, so it is declared first and outlives the stream.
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
    // `problem` is the message without the "scc-draw: standard input: " before it and the line
    // break after it, both added where the cases are run.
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
             // The prompt stays but the part that names the valid ids is gone, and the vertex
             // count is taken from those ids.
             lines[1] = " How many nodes do you want in your graph(ex: 10)? ";
         }),
         "line 2: not a transcript of scc: no line names the valid vertex ids"},
        {"the highest id a line can hold", editedWorkedRun([](auto& lines) {
             // The count is the highest id plus one. For the largest signed 64-bit value that is
             // 9223372036854775808, which no longer fits that type, and the message must still
             // name it exactly.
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
             // Vertex 1 gives up its new edge so that the printout still grows by one entry over
             // the one before, and the repeated target is what has to be noticed.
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
             // At this point only 0 to 1 has been printed, so the list of vertex 1 is empty and a
             // refusal of 2 as a duplicate cannot be true. The refusal is put on the end of the
             // prompt's line, where scc writes one.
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
             // The grouping stays right, {0, 1} and {2}, and only the two numbers are exchanged,
             // so this case fails on the numbering alone. All three lines differ, and the error
             // names the first of them.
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
        // A new folder for each case, so a file left by one cannot be counted against another.
        TemporaryFolder folder;
        const DrawRun run = runDraw({"-o", folder.file("run.svg")}, c.input);
        EXPECT_EQ(run.exitStatus, 1);
        // Compared whole, so a second line of errors or any further output there fails the case
        // too. The input is named as standard input because no path is among the arguments.
        EXPECT_EQ(run.errors, "scc-draw: standard input: " + c.problem + "\n");
        // The folder must be empty, which rules out a partly written file under another name as
        // well as run.svg itself.
        EXPECT_EQ(folder.entries(), std::vector<std::string>());
    }
}

// The largest graph the reader takes, whose DOT is written within seconds, and one vertex more.
TEST(BadInput, ALargerGraphThanTheLargestDrawnIsRefusedAtItsNodeCount) {
    const auto noEdges = [](int vertices) {
        return runProgram(std::to_string(vertices) + "\n-1 -1\n").output;
    };
    // The clock starts before noEdges is called, so the 20 seconds cover making the transcript as
    // well as drawing it.
    const auto start = std::chrono::steady_clock::now();
    const DrawRun largest = runDraw({"-T", "dot"}, noEdges(maxDrawnVertices));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(largest.exitStatus, 0) << largest.errors;
    // Without edges each vertex is its own component, so the limit of 100000 vertices gives
    // numbers 0 to 99999, and finding the highest shows that the output reaches the last one. This
    // literal and the 100001 below must change together with maxDrawnVertices.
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
    // The path is given as an argument, so the error names it in place of standard input, and the
    // empty input plays no part.
    const DrawRun directory = runDraw({"-T", "svg", folder.name()}, "");
    EXPECT_EQ(directory.exitStatus, 1);
    EXPECT_EQ(directory.errors, "scc-draw: cannot read " + folder.name() + ": Is a directory\n");

    const auto start = std::chrono::steady_clock::now();
    // The device gives zero bytes without a line break or an end, so waiting for either would go
    // on until the watchdog. The bound on the length of the first line is what stops the reading,
    // with the same message as for the binary bytes above.
    const DrawRun zeros = runDraw({"-T", "svg", "/dev/zero"}, "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(zeros.exitStatus, 1);
    EXPECT_EQ(zeros.errors,
              "scc-draw: /dev/zero: line 1: not a transcript of scc: the line is "
              "longer than any that scc writes here\n");
}

}  // namespace
