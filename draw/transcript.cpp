#include "transcript.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

namespace {

const std::string_view banner = "Directed Graphs - Strongly Connnected Components (Solution) ";
const std::string_view notePrefix = "NOTE: All vertex IDs must be from zero to ";
const std::string_view printoutHeading = "Adjacencies: All Vertices and their respective adj lists:";
const std::string_view pushPrefix = "dfsSCC() pushing ";
const std::string_view pushSuffix = " onto stack";
const std::string_view rootPrefix = "constructor phase 2:  getting reading to call dfs on vid = ";
const std::string_view countPrefix = "This graph has ";
const std::string_view countSuffix =
    " separate components, (each one is numbered, and is strongly-connected).";
const std::string_view tableRule(
    "-----------------------------------------------------------------------");

// The transcript cut into lines, without their line breaks; numbered from 1 in messages.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Takes a decimal number off the front of `text`; false when there is none.
bool takeNumber(std::string_view& text, long long& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc())
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

// The number that stands between `prefix` and `suffix`, which make up the rest of `text`.
bool numberBetween(std::string_view text, std::string_view prefix, std::string_view suffix,
                   long long& value) {
    if (!startsWith(text, prefix))
        return false;
    text.remove_prefix(prefix.size());
    return takeNumber(text, value) && text == suffix;
}

class Reader {
public:
    explicit Reader(std::string_view transcript) : lines(linesOf(transcript)) {}

    RecordedRun read() {
        if (lines.empty() || lines[0] != banner)
            throw TranscriptError(1, "not a transcript of scc: it does not begin with scc's banner");
        readVertexCount();
        std::size_t lastPrintout = 0;
        std::size_t rule = 0;
        for (std::size_t i = 2; i < lines.size() && rule == 0; ++i) {
            const std::string_view line = lines[i];
            long long value = 0;
            if (line == printoutHeading)
                lastPrintout = i;
            else if (numberBetween(line, pushPrefix, pushSuffix, value))
                run.finishOrder.push_back(vertexAt(i, value));
            else if (numberBetween(line, rootPrefix, "", value))
                run.searchRoots.push_back(vertexAt(i, value));
            else if (numberBetween(line, countPrefix, countSuffix, value))
                run.componentCount = countAt(i, value);
            else if (line == tableRule)
                rule = i;
        }
        if (rule == 0)
            throw TranscriptError(static_cast<int>(lines.size()),
                                  "the transcript ends before its component report");
        run.lists.assign(static_cast<std::size_t>(run.vertexCount), {});
        if (lastPrintout > 0)
            readPrintout(lastPrintout);
        readTable(rule);
        checkPasses();
        return run;
    }

private:
    void readVertexCount() {
        const std::size_t note = lines.size() > 1 ? lines[1].find(notePrefix) : std::string_view::npos;
        long long highest = 0;
        if (note == std::string_view::npos ||
            !numberBetween(lines[1].substr(note), notePrefix, " (inclusive)", highest))
            throw TranscriptError(2, "not a transcript of scc: no line names the valid vertex ids");
        if (highest < -1)
            throw TranscriptError(2, "the run was given a negative node count and has no graph");
        if (highest >= maxVertices)
            throw TranscriptError(2, "a graph of " + std::to_string(highest + 1) +
                                         " vertices is too large to draw");
        run.vertexCount = static_cast<int>(highest + 1);
    }

    int vertexAt(std::size_t i, long long value) const {
        if (value < 0 || value >= run.vertexCount)
            fail(i, "vertex " + std::to_string(value) + " is outside 0 to " +
                        std::to_string(run.vertexCount - 1));
        return static_cast<int>(value);
    }

    int countAt(std::size_t i, long long value) const {
        if (value < 0 || value > run.vertexCount)
            fail(i, std::to_string(value) + " components for " + std::to_string(run.vertexCount) +
                        " vertices");
        return static_cast<int>(value);
    }

    // One line per vertex, "v-> " and then each target followed by ", ".
    void readPrintout(std::size_t heading) {
        for (int v = 0; v < run.vertexCount; ++v) {
            const std::size_t i = heading + 1 + static_cast<std::size_t>(v);
            std::string_view line = lineAt(i, "the adjacency printout");
            const std::string start = std::to_string(v) + "-> ";
            if (!startsWith(line, start))
                fail(i, "expected the adjacency list of vertex " + std::to_string(v));
            line.remove_prefix(start.size());
            long long target = 0;
            while (!line.empty()) {
                if (!takeNumber(line, target) || !startsWith(line, ", "))
                    fail(i, "the adjacency list of vertex " + std::to_string(v) + " cannot be read");
                line.remove_prefix(2);
                run.lists[v].push_back(vertexAt(i, target));
            }
        }
    }

    // One line per vertex after the rule, "v : component", and nothing after the last.
    void readTable(std::size_t rule) {
        std::vector<bool> used(static_cast<std::size_t>(run.componentCount), false);
        for (int v = 0; v < run.vertexCount; ++v) {
            const std::size_t i = rule + 1 + static_cast<std::size_t>(v);
            std::string_view line = lineAt(i, "the component report");
            const std::string start = std::to_string(v) + " : ";
            long long component = 0;
            if (!startsWith(line, start))
                fail(i, "expected the component of vertex " + std::to_string(v));
            line.remove_prefix(start.size());
            if (!takeNumber(line, component) || !line.empty())
                fail(i, "the component of vertex " + std::to_string(v) + " cannot be read");
            if (component < 0 || component >= run.componentCount)
                fail(i, "component " + std::to_string(component) + " of vertex " +
                            std::to_string(v) + " is outside 0 to " +
                            std::to_string(run.componentCount - 1));
            run.componentOf.push_back(static_cast<int>(component));
            used[component] = true;
        }
        const std::size_t end = rule + 1 + static_cast<std::size_t>(run.vertexCount);
        if (end < lines.size())
            fail(end, "the transcript goes on after its component report");
        for (int c = 0; c < run.componentCount; ++c)
            if (!used[c])
                fail(rule, "component " + std::to_string(c) + " has no vertex");
    }

    // The trace lines must tell the same story as the report: every vertex finished once in the
    // first pass, and one second-pass search per component, from a vertex of that component.
    void checkPasses() const {
        std::vector<bool> finished(static_cast<std::size_t>(run.vertexCount), false);
        for (int v : run.finishOrder)
            finished[v] = true;
        if (run.finishOrder.size() != finished.size() ||
            std::find(finished.begin(), finished.end(), false) != finished.end())
            throw TranscriptError(0, "the first pass does not finish every vertex exactly once");
        if (run.searchRoots.size() != static_cast<std::size_t>(run.componentCount))
            throw TranscriptError(0, "the second pass starts " + std::to_string(run.searchRoots.size()) +
                                         " searches for " + std::to_string(run.componentCount) +
                                         " components");
        for (int c = 0; c < run.componentCount; ++c)
            if (run.componentOf[run.searchRoots[c]] != c)
                throw TranscriptError(0, "the search of component " + std::to_string(c) +
                                             " starts from a vertex of another component");
    }

    std::string_view lineAt(std::size_t i, const std::string& part) const {
        if (i >= lines.size())
            fail(lines.size() - 1, "the transcript ends inside " + part);
        return lines[i];
    }

    // A problem found on the line at index i.
    [[noreturn]] static void fail(std::size_t i, const std::string& problem) {
        throw TranscriptError(static_cast<int>(i + 1), problem);
    }

    // Larger graphs than this are no picture anyone could read, and their layout would not end.
    static constexpr long long maxVertices = 100000;
    std::vector<std::string_view> lines;
    RecordedRun run;
};

}  // namespace

RecordedRun readTranscript(std::string_view transcript) {
    return Reader(transcript).read();
}
