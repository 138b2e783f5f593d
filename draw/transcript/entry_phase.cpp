#include "transcript/entry_phase.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace transcript_reading {

namespace {

// The last printout as the transcript wrote it, byte for byte and every line ended by a break,
// so that the next one, nearly all the same, is compared with it as one block.
class LastPrintout {
public:
    // The printout of `vertexCount` empty lists, as scc would write it.
    explicit LastPrintout(int vertexCount) {
        for (int v = 0; v < vertexCount; ++v) {
            starts.push_back(bytes.size());
            bytes += std::to_string(v) + "-> \n";
        }
        starts.push_back(bytes.size());
    }

    // The printout from the line of `v` to its end.
    std::string_view from(int v) const { return std::string_view(bytes).substr(start(v)); }
    // The line of `v` as written, without its break.
    std::string_view written(int v) const {
        return std::string_view(bytes).substr(start(v), start(v + 1) - start(v) - 1);
    }
    // The vertex whose line follows `length` bytes of whole lines from the line of `v`.
    int vertexAfter(int v, std::size_t length) const {
        const auto next = std::lower_bound(starts.begin() + v, starts.end(), start(v) + length);
        return static_cast<int>(next - starts.begin());
    }
    void rewrite(int v, std::string_view line) {
        const std::size_t length = start(v + 1) - start(v) - 1;
        bytes.replace(start(v), length, line);
        if (line.size() != length)
            for (auto after = starts.begin() + v + 1; after != starts.end(); ++after)
                *after = *after + line.size() - length;
    }

private:
    std::size_t start(int v) const { return starts[static_cast<std::size_t>(v)]; }

    std::string bytes;
    std::vector<std::size_t> starts;  // where each vertex's line starts, and the end
};

class EntryPhaseReader {
public:
    EntryPhaseReader(TranscriptLines& transcript, RecordedRun& recorded)
        : lines(transcript), run(recorded) {}

    void read() {
        readNodeCount();
        readPairs();
    }

private:
    void readNodeCount() {
        if (!lines.next() || !matches(lines.line(), nodeCountLine, numbers))
            lines.fail("not a transcript of scc: no line names the valid vertex ids");
        const long long highest = numbers[0];
        if (highest < -1)
            lines.fail("the run was given a negative node count and has no graph");
        // Counted without sign, as the highest id a line can hold has no signed successor.
        if (highest >= maxDrawnVertices)
            lines.fail("a graph of " +
                       std::to_string(static_cast<unsigned long long>(highest) + 1) +
                       " vertices is too large to draw");
        run.vertexCount = static_cast<int>(highest + 1);
        run.lists.assign(static_cast<std::size_t>(run.vertexCount), {});
        lastPrintout = LastPrintout(run.vertexCount);
        lines.takeLinesFor(run.vertexCount);
        lines.expect(instructions);
    }

    // Pairs until the transition line, each replayed on the lists as they stand: an edge prompt,
    // perhaps retries and a refusal on the same line, and an adjacency printout, which shows the
    // lists as they were after a refusal and with the pair's edge added otherwise.
    void readPairs() {
        const std::string prompt = filled(edgePrompt, {highestId()});
        for (;;) {
            lines.expect("");
            lines.next(retryMessage);
            std::string_view rest = lines.line();
            if (!takePiece(rest, prompt))
                lines.fail("expected the edge prompt " + quoted(prompt));
            while (takePiece(rest, retryMessage)) {
            }
            const bool isRefused = !rest.empty();
            if (isRefused) {
                checkRefusal(rest);
                lines.expect("");
                lines.expect(printoutHeading);
            } else if (lines.next() && lines.line() == transition) {
                return;
            } else if (lines.line() != printoutHeading) {
                lines.fail("expected " + quoted(printoutHeading) + " or " + quoted(transition));
            }
            readPrintout(/*isEdgeAdded=*/!isRefused);
        }
    }

    // A refusal must be the one that scc writes for some pair, given the lists as they stand:
    // it checks the bounds first, then for a self-loop, then for a duplicate.
    void checkRefusal(std::string_view refusal) {
        if (refusal == outOfMemory)
            lines.fail("the run ran out of memory before its report");
        if (matches(refusal, outOfBounds, numbers)) {
            const long long from = numbers[0];
            const long long to = numbers[1];
            if (from < 0 || to < 0)
                lines.fail(
                    "a pair holding a negative value ends the entry of pairs, and scc refuses "
                    "none");
            constexpr long long largestValue = std::numeric_limits<int>::max();
            if (from > largestValue || to > largestValue)
                lines.fail("scc reads no value past " + std::to_string(largestValue) +
                           " into a pair: it answers one with its retry message");
            if (isInRange(from) && isInRange(to))
                lines.fail("vertices " + std::to_string(from) + " and " + std::to_string(to) +
                           " are within 0 to " + std::to_string(highestId()) +
                           ", which scc does not refuse as out of bounds");
            if (numbers[2] != highestId())
                lines.fail("expected " + quoted(filled(outOfBounds, {from, to, highestId()})));
        } else if (matches(refusal, selfLoop, numbers)) {
            const long long vertex = numbers[1];
            if (!isInRange(vertex))
                lines.fail("expected " +
                           quoted(filled(outOfBounds, {vertex, vertex, highestId()})) +
                           ": scc refuses a vertex outside the graph before a self-loop");
            if (numbers[0] != vertex)
                lines.fail("expected " + quoted(filled(selfLoop, {vertex, vertex})));
        } else if (matches(refusal, duplicate, numbers)) {
            const long long to = numbers[0];
            const long long from = numbers[1];
            if (!isInRange(from) || !isInRange(to))
                lines.fail("expected " + quoted(filled(outOfBounds, {from, to, highestId()})) +
                           ": scc refuses a vertex outside the graph before a duplicate");
            if (from == to)
                lines.fail("expected " + quoted(filled(selfLoop, {to, to})) +
                           ": scc refuses a self-loop before a duplicate");
            if (numbers[2] != to)
                lines.fail("expected " + quoted(filled(duplicate, {to, from, to})));
            if (!isListed(static_cast<int>(from), static_cast<int>(to)))
                lines.fail("the list of vertex " + std::to_string(from) + " does not hold " +
                           std::to_string(to) + ": scc adds the edge and refuses nothing");
        } else {
            lines.fail("expected the edge prompt to end, or a refusal of the pair");
        }
    }

    // One line per vertex, "v->" and then " target," for each of its targets: the lists as they
    // stand, and where `isEdgeAdded`, one target more at the end of one list. A line that reads
    // as a list reads as one text only, so a line written as before holds the list as before.
    void readPrintout(bool isEdgeAdded) {
        int addedTo = -1;
        for (int v = repeatedFrom(0); v < run.vertexCount; v = repeatedFrom(v + 1)) {
            if (!lines.next() || lines.line() != withoutTrailingBlanks(lastPrintout.written(v)))
                readChangedList(v, isEdgeAdded, addedTo);
            lastPrintout.rewrite(v, lines.written());
        }
        if (isEdgeAdded && addedTo < 0)
            lines.fail("a pair that no line refused adds an edge, and this printout shows none");
    }

    // Nearly all of a printout repeats the last one byte for byte: takes the lines from that of
    // `v` on that do, and says whose line is next, to be read as a line.
    int repeatedFrom(int v) {
        const auto linesIn = [&](std::size_t bytes) {
            return lastPrintout.vertexAfter(v, bytes) - v;
        };
        return v + static_cast<int>(lines.takeRepeated(lastPrintout.from(v), linesIn));
    }

    // The line just read, of the list of `v`, as scc writes it.
    void readChangedList(int v, bool isEdgeAdded, int& addedTo) {
        const std::string start = std::to_string(v) + "->";
        if (lines.line().compare(0, start.size(), start) != 0)
            lines.fail("expected the adjacency list of vertex " + std::to_string(v));
        std::string_view rest = lines.line().substr(start.size());
        std::vector<int>& list = run.lists[static_cast<std::size_t>(v)];
        std::size_t cell = 0;
        for (long long target = 0; !rest.empty(); ++cell) {
            if (!takePiece(rest, " ") || !takeNumber(rest, target) || !takePiece(rest, ","))
                lines.fail("the adjacency list of vertex " + std::to_string(v) + " cannot be read");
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

    // The list of `v` was to be as it stood, perhaps with a target more at its end.
    [[noreturn]] void failUnchangedList(int v, bool isEdgeAdded, int addedTo) const {
        const std::string expected = "expected " + quoted(listLine(v));
        if (!isEdgeAdded)
            lines.fail(expected + ": a refused pair leaves the lists as they were");
        if (addedTo >= 0)
            lines.fail(expected + ": the pair's one edge went to the list of vertex " +
                       std::to_string(addedTo));
        lines.fail(
            expected +
            ", or it with one target more: a pair adds its edge at the end of its source's list");
    }

    // The edge that a pair added must be one that scc accepts.
    void checkAddedEdge(int from, long long to) const {
        if (!isInRange(to))
            lines.fail("vertex " + std::to_string(to) + " is outside 0 to " +
                       std::to_string(highestId()));
        if (to == from)
            lines.fail("the list of vertex " + std::to_string(from) +
                       " holds itself: scc refuses a self-loop with " +
                       quoted(filled(selfLoop, {to, to})));
        if (isListed(from, static_cast<int>(to)))
            lines.fail("the list of vertex " + std::to_string(from) + " holds " +
                       std::to_string(to) + " already: scc refuses a duplicate with " +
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

    TranscriptLines& lines;
    RecordedRun& run;
    LastPrintout lastPrintout{0};
    std::vector<long long> numbers;
};

}  // namespace

void readEntryPhase(TranscriptLines& lines, RecordedRun& run) {
    EntryPhaseReader(lines, run).read();
}

}  // namespace transcript_reading
