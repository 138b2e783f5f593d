#include "transcript.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <limits>
#include <sstream>

namespace {

// scc's own texts. Lines are compared without their trailing blanks, which copies may lose; in a
// pattern, # stands for a number.
const std::string_view banner = "Directed Graphs - Strongly Connnected Components (Solution) ";
const std::string_view nodeCountLine =
    " How many nodes do you want in your graph(ex: 10)? NOTE: All vertex IDs must be from zero "
    "to # (inclusive)";
const std::string_view outOfMemory = "Out of memory. Abort.";
const std::string_view instructions =
    "Enter pairs of ids, or any negative pair of values when done entering pairs";
const std::string_view edgePrompt =
    "Enter 2 vertex IDs (an edge pair), each between 0 and # (separated by a space, then return): ";
const std::string_view retryMessage = "That's not an integer - please try again: ";
const std::string_view outOfBounds = "AddEdge: edge #, #is out of bounds 0, #. Abort.";
const std::string_view selfLoop = "AddEdge: edge #, #is a self-referencing loop. Abort.";
const std::string_view duplicate =
    "addAdj(): duplicate adjacency # already exists for #. Ignorning add for #";
const std::string_view printoutHeading =
    "Adjacencies: All Vertices and their respective adj lists:";
const std::string_view transition = "Ready to perform topological sort";
const std::string_view reversing = "SCC Constructor: Creating reverse graph...";
const std::string_view comparing = "SCC Constructor: Compare to original graph...";
const std::string_view pushLine = "dfsSCC() pushing # onto stack";
const std::string_view secondPass =
    "SCC Constructor Running DFS on ORIGINAL graph, in reverse-post order from REVERSE graph...: ";
const std::string_view rootLine = "constructor phase 2:  getting reading to call dfs on vid = #";
const std::string_view reportHeading = "STRONGLY CONNECTED COMPONENTS: ";
const std::string_view countLine =
    "This graph has # separate components, (each one is numbered, and is strongly-connected).";
const std::string_view tableHeading =
    "Components are listed below per vertex as (vertex id : strongly-connected-component id)";
const std::string tableRule(71, '-');
const std::string_view tableLine = "# : #";

std::string_view withoutTrailingBlanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(" \t\r");
    return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

// A pattern with its numbers filled in, as scc writes the line.
std::string filled(std::string_view pattern, std::initializer_list<long long> numbers) {
    std::string line;
    auto number = numbers.begin();
    for (const char c : pattern)
        line += c == '#' ? std::to_string(*number++) : std::string(1, c);
    return line;
}

// Takes a number off the front of `text`, written as scc writes one: decimal digits after an
// optional minus sign, with no leading zero and no minus zero.
bool takeNumber(std::string_view& text, long long& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc())
        return false;
    const std::string_view written = text.substr(0, static_cast<std::size_t>(end - text.data()));
    const std::string_view digits = written.substr(written[0] == '-' ? 1 : 0);
    if (digits[0] == '0' && written.size() > 1)
        return false;
    text.remove_prefix(written.size());
    return true;
}

// Whether `text` is `pattern` with numbers in the place of its #s; the numbers go to `numbers`.
bool matches(std::string_view text, std::string_view pattern, std::vector<long long>& numbers) {
    numbers.clear();
    pattern = withoutTrailingBlanks(pattern);
    for (std::size_t hash; (hash = pattern.find('#')) != std::string_view::npos;) {
        long long value = 0;
        if (text.substr(0, hash) != pattern.substr(0, hash))
            return false;
        text.remove_prefix(hash);
        if (!takeNumber(text, value))
            return false;
        numbers.push_back(value);
        pattern.remove_prefix(hash + 1);
    }
    return text == pattern;
}

// Takes `piece` off the front of `text`; a piece that ends the line may have lost its blanks.
bool takePiece(std::string_view& text, std::string_view piece) {
    if (text.substr(0, piece.size()) == piece) {
        text.remove_prefix(piece.size());
        return true;
    }
    if (text == withoutTrailingBlanks(piece)) {
        text = {};
        return true;
    }
    return false;
}

std::string quoted(std::string_view line) {
    return "\"" + std::string(withoutTrailingBlanks(line)) + "\"";
}

// The lines of a transcript, one at a time, without their line ends and trailing blanks.
class LineSource {
public:
    explicit LineSource(std::istream& in) : input(in.rdbuf()) {}

    // The next line, or false at the end. A line longer than `longest` cannot be scc's, and
    // stops the reading there, so that an endless input without line breaks ends at once.
    // `repeat`, where it follows itself, is kept once: the retry messages of a long struggle
    // with one pair stand on one line, as many as there were.
    bool next(std::string& line, std::size_t longest, std::string_view repeat) {
        line.clear();
        ++number;
        int c = input == nullptr ? EOF : input->sbumpc();
        if (c == EOF)
            return false;
        for (; c != EOF && c != '\n'; c = input->sbumpc()) {
            if (line.size() == longest)
                throw TranscriptError(number,
                                      "not a transcript of scc: the line is longer than any "
                                      "that scc writes here");
            line.push_back(static_cast<char>(c));
            if (!repeat.empty() && endsWithTwice(line, repeat))
                line.resize(line.size() - repeat.size());
        }
        line.resize(withoutTrailingBlanks(line).size());
        return true;
    }

    int lineNumber() const { return number; }

private:
    static bool endsWithTwice(std::string_view text, std::string_view repeat) {
        return text.size() >= 2 * repeat.size() && text.back() == repeat.back() &&
               text.substr(text.size() - 2 * repeat.size(), repeat.size()) == repeat &&
               text.substr(text.size() - repeat.size()) == repeat;
    }

    std::streambuf* input;
    int number = 0;
};

using Kind = AnalysisEvent::Kind;

// A graph as one pass walks it: for every vertex, the targets of its list and, cell by cell, the
// edge of the graph as entered that the cell stands for.
struct PassGraph {
    std::vector<std::vector<int>> targets;
    std::vector<std::vector<int>> edges;
};

// The graph as entered, whose second-pass cells stand for its own edges in the order of edgesOf.
PassGraph enteredGraph(const std::vector<std::vector<int>>& lists) {
    PassGraph graph{lists, {}};
    int edge = 0;
    for (const std::vector<int>& list : lists) {
        std::vector<int>& edges = graph.edges.emplace_back(list.size());
        for (int& cell : edges)
            cell = edge++;
    }
    return graph;
}

// The reversed graph as scc builds it: the list of every vertex holds the sources of its edges
// in ascending order.
PassGraph reversedGraph(const std::vector<std::vector<int>>& lists) {
    PassGraph graph{std::vector<std::vector<int>>(lists.size()),
                    std::vector<std::vector<int>>(lists.size())};
    int edge = 0;
    for (std::size_t from = 0; from < lists.size(); ++from) {
        for (const int to : lists[from]) {
            graph.targets[static_cast<std::size_t>(to)].push_back(static_cast<int>(from));
            graph.edges[static_cast<std::size_t>(to)].push_back(edge++);
        }
    }
    return graph;
}

// The depth-first searches of one pass, as dfsSCC makes them, each step recorded as an event.
class PassReplay {
public:
    PassReplay(PassGraph walked, std::vector<AnalysisEvent>& events)
        : graph(std::move(walked)),
          events(events),
          reachedAt(graph.targets.size(), -1),
          isFinished(graph.targets.size(), false) {}

    bool hasReached(int vertex) const { return reachedAt[static_cast<std::size_t>(vertex)] >= 0; }

    // One search from `root`. Each frame holds its vertex and its next cell, and moves the cell
    // on before it descends, so that vertices are reached and finished as nested calls would.
    void searchFrom(int root) {
        reach(root, -1);
        while (!frames.empty()) {
            Frame& frame = frames.back();
            const int vertex = frame.vertex;
            const auto v = static_cast<std::size_t>(vertex);
            if (frame.nextCell == graph.targets[v].size()) {
                finish(vertex);
                continue;
            }
            const int target = graph.targets[v][frame.nextCell];
            const int edge = graph.edges[v][frame.nextCell++];
            if (hasReached(target))
                record(Kind::passOver, vertex, edge, kindOfReached(vertex, target));
            else
                reach(target, edge);
        }
    }

private:
    struct Frame {
        int vertex;
        std::size_t nextCell;
    };

    void reach(int vertex, int edge) {
        reachedAt[static_cast<std::size_t>(vertex)] = reachCount++;
        record(Kind::reach, vertex, edge, edge < 0 ? EdgeKind::none : EdgeKind::tree);
        frames.push_back({vertex, 0});
    }

    void finish(int vertex) {
        isFinished[static_cast<std::size_t>(vertex)] = true;
        frames.pop_back();
        record(Kind::finish, vertex);
    }

    EdgeKind kindOfReached(int vertex, int target) const {
        const auto t = static_cast<std::size_t>(target);
        if (!isFinished[t])
            return EdgeKind::back;
        return reachedAt[t] > reachedAt[static_cast<std::size_t>(vertex)] ? EdgeKind::forward
                                                                          : EdgeKind::cross;
    }

    void record(Kind kind, int vertex, int edge = -1, EdgeKind edgeKind = EdgeKind::none) {
        events.push_back({kind, vertex, edge, edgeKind, -1});
    }

    PassGraph graph;
    std::vector<AnalysisEvent>& events;
    std::vector<int> reachedAt;  // per vertex, its place in this pass's order of reaching, or -1
    std::vector<bool> isFinished;
    int reachCount = 0;
    std::vector<Frame> frames;
};

class Reader {
public:
    explicit Reader(std::istream& transcript) : source(transcript) {}

    RecordedRun read() {
        if (!next() || line != withoutTrailingBlanks(banner))
            fail("not a transcript of scc: it does not begin with scc's banner");
        readNodeCount();
        readEntryPhase();
        readFirstPass();
        readSecondPass();
        readReport();
        while (next())
            if (!line.empty())
                fail("the transcript goes on after its component report");
        return run;
    }

private:
    void readNodeCount() {
        if (!next() || !matches(line, nodeCountLine, numbers))
            fail("not a transcript of scc: no line names the valid vertex ids");
        const long long highest = numbers[0];
        if (highest < -1)
            fail("the run was given a negative node count and has no graph");
        // Counted without sign, as the highest id a line can hold has no signed successor.
        if (highest >= maxDrawnVertices)
            fail("a graph of " + std::to_string(static_cast<unsigned long long>(highest) + 1) +
                 " vertices is too large to draw");
        run.vertexCount = static_cast<int>(highest + 1);
        run.lists.assign(static_cast<std::size_t>(run.vertexCount), {});
        // The longest line scc writes: an adjacency list naming every vertex.
        longestLine = 512 + 12 * static_cast<std::size_t>(run.vertexCount);
        expect(instructions);
    }

    // Pairs until the transition line, each replayed on the lists as they stand: an edge prompt,
    // perhaps retries and a refusal on the same line, and an adjacency printout, which shows the
    // lists as they were after a refusal and with the pair's edge added otherwise.
    void readEntryPhase() {
        const std::string prompt = filled(edgePrompt, {highestId()});
        for (;;) {
            expect("");
            next(retryMessage);
            std::string_view rest = line;
            if (!takePiece(rest, prompt))
                fail("expected the edge prompt " + quoted(prompt));
            while (takePiece(rest, retryMessage)) {
            }
            const bool isRefused = !rest.empty();
            if (isRefused) {
                checkRefusal(rest);
                expect("");
                expect(printoutHeading);
            } else if (next() && line == transition) {
                return;
            } else if (line != printoutHeading) {
                fail("expected " + quoted(printoutHeading) + " or " + quoted(transition));
            }
            readPrintout(/*isEdgeAdded=*/!isRefused);
        }
    }

    // A refusal must be the one that scc writes for some pair, given the lists as they stand:
    // it checks the bounds first, then for a self-loop, then for a duplicate.
    void checkRefusal(std::string_view refusal) {
        if (refusal == outOfMemory)
            fail("the run ran out of memory before its report");
        if (matches(refusal, outOfBounds, numbers)) {
            const long long from = numbers[0];
            const long long to = numbers[1];
            if (from < 0 || to < 0)
                fail(
                    "a pair holding a negative value ends the entry of pairs, and scc refuses "
                    "none");
            constexpr long long largestValue = std::numeric_limits<int>::max();
            if (from > largestValue || to > largestValue)
                fail("scc reads no value past " + std::to_string(largestValue) +
                     " into a pair: it answers one with its retry message");
            if (isInRange(from) && isInRange(to))
                fail("vertices " + std::to_string(from) + " and " + std::to_string(to) +
                     " are within 0 to " + std::to_string(highestId()) +
                     ", which scc does not refuse as out of bounds");
            if (numbers[2] != highestId())
                fail("expected " + quoted(filled(outOfBounds, {from, to, highestId()})));
        } else if (matches(refusal, selfLoop, numbers)) {
            const long long vertex = numbers[1];
            if (!isInRange(vertex))
                fail("expected " + quoted(filled(outOfBounds, {vertex, vertex, highestId()})) +
                     ": scc refuses a vertex outside the graph before a self-loop");
            if (numbers[0] != vertex)
                fail("expected " + quoted(filled(selfLoop, {vertex, vertex})));
        } else if (matches(refusal, duplicate, numbers)) {
            const long long to = numbers[0];
            const long long from = numbers[1];
            if (!isInRange(from) || !isInRange(to))
                fail("expected " + quoted(filled(outOfBounds, {from, to, highestId()})) +
                     ": scc refuses a vertex outside the graph before a duplicate");
            if (from == to)
                fail("expected " + quoted(filled(selfLoop, {to, to})) +
                     ": scc refuses a self-loop before a duplicate");
            if (numbers[2] != to)
                fail("expected " + quoted(filled(duplicate, {to, from, to})));
            if (!isListed(static_cast<int>(from), static_cast<int>(to)))
                fail("the list of vertex " + std::to_string(from) + " does not hold " +
                     std::to_string(to) + ": scc adds the edge and refuses nothing");
        } else {
            fail("expected the edge prompt to end, or a refusal of the pair");
        }
    }

    // One line per vertex, "v->" and then " target," for each of its targets: the lists as they
    // stand, and where `isEdgeAdded`, one target more at the end of one list.
    void readPrintout(bool isEdgeAdded) {
        int addedTo = -1;
        for (int v = 0; v < run.vertexCount; ++v) {
            const std::string start = std::to_string(v) + "->";
            if (!next() || line.compare(0, start.size(), start) != 0)
                fail("expected the adjacency list of vertex " + std::to_string(v));
            std::string_view rest = std::string_view(line).substr(start.size());
            std::vector<int>& list = run.lists[static_cast<std::size_t>(v)];
            std::size_t cell = 0;
            for (long long target = 0; !rest.empty(); ++cell) {
                if (!takePiece(rest, " ") || !takeNumber(rest, target) || !takePiece(rest, ","))
                    fail("the adjacency list of vertex " + std::to_string(v) + " cannot be read");
                if (cell < list.size() && target == list[cell])
                    continue;
                if (cell < list.size() || !isEdgeAdded || addedTo >= 0)
                    failUnchangedList(v, isEdgeAdded, addedTo);
                checkAddedEdge(v, target);
                list.push_back(static_cast<int>(target));
                addedTo = v;
            }
            if (cell < list.size())
                failUnchangedList(v, isEdgeAdded, addedTo);
        }
        if (isEdgeAdded && addedTo < 0)
            fail("a pair that no line refused adds an edge, and this printout shows none");
    }

    // The list of `v` was to be as it stood, perhaps with a target more at its end.
    [[noreturn]] void failUnchangedList(int v, bool isEdgeAdded, int addedTo) const {
        const std::string expected = "expected " + quoted(listLine(v));
        if (!isEdgeAdded)
            fail(expected + ": a refused pair leaves the lists as they were");
        if (addedTo >= 0)
            fail(expected + ": the pair's one edge went to the list of vertex " +
                 std::to_string(addedTo));
        fail(expected +
             ", or it with one target more: a pair adds its edge at the end of its source's list");
    }

    // The edge that a pair added must be one that scc accepts.
    void checkAddedEdge(int from, long long to) const {
        if (!isInRange(to))
            fail("vertex " + std::to_string(to) + " is outside 0 to " +
                 std::to_string(highestId()));
        if (to == from)
            fail("the list of vertex " + std::to_string(from) +
                 " holds itself: scc refuses a self-loop with " +
                 quoted(filled(selfLoop, {to, to})));
        if (isListed(from, static_cast<int>(to)))
            fail("the list of vertex " + std::to_string(from) + " holds " + std::to_string(to) +
                 " already: scc refuses a duplicate with " +
                 quoted(filled(duplicate, {to, from, to})));
    }

    // The list of `v` as scc prints it.
    std::string listLine(int v) const {
        std::string text = std::to_string(v) + "-> ";
        for (const int target : run.lists[static_cast<std::size_t>(v)])
            text += std::to_string(target) + ", ";
        return text;
    }

    bool isListed(int from, int to) const {
        const std::vector<int>& list = run.lists[static_cast<std::size_t>(from)];
        return std::find(list.begin(), list.end(), to) != list.end();
    }

    long long highestId() const { return run.vertexCount - 1; }
    bool isInRange(long long vertex) const { return vertex >= 0 && vertex <= highestId(); }

    void readFirstPass() {
        expect("");
        isRecordingAnalysis = true;
        recordLine(Kind::reversal, reversing);
        expect("");
        recordLine(Kind::firstPass, comparing);
        PassReplay pass(reversedGraph(run.lists), run.events);
        const std::size_t first = run.events.size();
        for (int start = 0; start < run.vertexCount; ++start) {
            if (pass.hasReached(start))
                run.events.push_back({Kind::startReached, start});
            else
                pass.searchFrom(start);
        }
        for (std::size_t i = first; i < run.events.size(); ++i) {
            AnalysisEvent& event = run.events[i];
            if (event.kind != Kind::finish)
                continue;
            event.line = expectLine(filled(pushLine, {event.vertex}),
                                    "the first pass, replayed on the reversed graph of the last "
                                    "printout, finishes vertex " +
                                        std::to_string(event.vertex) + " here");
            run.finishOrder.push_back(event.vertex);
        }
        expect("");
    }

    // The second pass pops the finish order from its latest; each vertex not yet reached starts
    // a search, whose vertices make the next component.
    void readSecondPass() {
        recordLine(Kind::secondPass, secondPass);
        PassReplay pass(enteredGraph(run.lists), run.events);
        run.componentOf.assign(run.lists.size(), -1);
        for (auto vertex = run.finishOrder.rbegin(); vertex != run.finishOrder.rend(); ++vertex) {
            if (pass.hasReached(*vertex)) {
                run.events.push_back({Kind::popReached, *vertex});
                continue;
            }
            AnalysisEvent popped{Kind::popUnreached, *vertex};
            popped.line = expectLine(
                filled(rootLine, {*vertex}),
                "the latest-finished vertex not yet in a component is " + std::to_string(*vertex));
            run.events.push_back(popped);
            run.searchRoots.push_back(*vertex);
            const std::size_t first = run.events.size();
            pass.searchFrom(*vertex);
            for (std::size_t i = first; i < run.events.size(); ++i)
                if (run.events[i].kind == Kind::reach)
                    run.componentOf[static_cast<std::size_t>(run.events[i].vertex)] =
                        run.componentCount;
            ++run.componentCount;
        }
    }

    void readReport() {
        expect("");
        recordLine(Kind::report, reportHeading);
        AnalysisEvent& report = run.events.back();
        expect(filled(countLine, {run.componentCount}), "the graph of the last printout has " +
                                                            std::to_string(run.componentCount) +
                                                            " strongly connected components");
        expect(tableHeading);
        expect(tableRule);
        for (int v = 0; v < run.vertexCount; ++v)
            expect(filled(tableLine, {v, run.componentOf[v]}),
                   "the components of the last printout, numbered in the order the second pass "
                   "finds them");
        report.line = static_cast<int>(run.analysisLines.size()) - 1;
    }

    // The next line must be `expected`; `why` says what makes it so, where that is not plain.
    void expect(std::string_view expected, const std::string& why = "") {
        if (next() && line == withoutTrailingBlanks(expected)) {
            if (isRecordingAnalysis && !line.empty())
                run.analysisLines.push_back(line);
            return;
        }
        if (line == outOfMemory)
            fail("the run ran out of memory before its report");
        const std::string what = expected.empty() ? "an empty line" : quoted(expected);
        fail("expected " + what + (why.empty() ? "" : ": " + why));
    }

    // The next line must be `expected`; its place among the analysis lines.
    int expectLine(std::string_view expected, const std::string& why = "") {
        expect(expected, why);
        return static_cast<int>(run.analysisLines.size()) - 1;
    }

    // An event that is the next line, `expected`.
    void recordLine(Kind kind, std::string_view expected) {
        AnalysisEvent event{kind};
        event.line = expectLine(expected);
        run.events.push_back(event);
    }

    // Reads the next line; false at the end. A line of many retries keeps one of them.
    bool next(std::string_view repeatKeptOnce = {}) {
        if (!source.next(line, longestLine, repeatKeptOnce)) {
            atEnd = true;
            line.clear();
            return false;
        }
        return true;
    }

    // A problem with the line just read, or with the end of the transcript there.
    [[noreturn]] void fail(const std::string& problem) const {
        const bool isEarlyEnd = atEnd && problem.compare(0, 8, "expected") == 0;
        throw TranscriptError(source.lineNumber(),
                              isEarlyEnd ? "the transcript ends early: " + problem : problem);
    }

    LineSource source;
    std::string line;
    bool atEnd = false;
    bool isRecordingAnalysis = false;
    std::size_t longestLine = 512;
    std::vector<long long> numbers;
    RecordedRun run;
};

}  // namespace

RecordedRun readTranscript(std::istream& transcript) { return Reader(transcript).read(); }

std::vector<std::pair<int, int>> edgesOf(const RecordedRun& run) {
    std::vector<std::pair<int, int>> edges;
    for (std::size_t from = 0; from < run.lists.size(); ++from)
        for (const int to : run.lists[from])
            edges.emplace_back(static_cast<int>(from), to);
    return edges;
}

RecordedRun readTranscript(std::string_view transcript) {
    std::istringstream text{std::string(transcript)};
    return readTranscript(text);
}
