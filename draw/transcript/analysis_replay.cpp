#include "transcript/analysis_replay.h"

#include <cstddef>
#include <utility>

namespace transcript_reading {

namespace {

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
    PassReplay(PassGraph walked, std::vector<AnalysisEvent>& told)
        : graph(std::move(walked)),
          events(told),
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

class AnalysisReader {
public:
    AnalysisReader(TranscriptLines& transcript, RecordedRun& recorded)
        : lines(transcript), run(recorded) {}

    void read() {
        readFirstPass();
        readSecondPass();
        readReport();
    }

private:
    void readFirstPass() {
        lines.expect("");
        lines.keepExpectedIn(run.analysisLines);
        recordLine(Kind::reversal, reversing);
        lines.expect("");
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
        lines.expect("");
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
        lines.expect("");
        recordLine(Kind::report, reportHeading);
        AnalysisEvent& report = run.events.back();
        lines.expect(filled(countLine, {run.componentCount}),
                     "the graph of the last printout has " + std::to_string(run.componentCount) +
                         " strongly connected components");
        lines.expect(tableHeading);
        lines.expect(tableRule);
        for (int v = 0; v < run.vertexCount; ++v)
            lines.expect(
                filled(tableLine, {v, run.componentOf[v]}),
                "the components of the last printout, numbered in the order the second pass "
                "finds them");
        report.line = static_cast<int>(run.analysisLines.size()) - 1;
    }

    // The next line must be `expected`; its place among the analysis lines.
    int expectLine(std::string_view expected, const std::string& why = "") {
        lines.expect(expected, why);
        return static_cast<int>(run.analysisLines.size()) - 1;
    }

    // An event that is the next line, `expected`.
    void recordLine(Kind kind, std::string_view expected) {
        AnalysisEvent event{kind};
        event.line = expectLine(expected);
        run.events.push_back(event);
    }

    TranscriptLines& lines;
    RecordedRun& run;
};

}  // namespace

void readAnalysis(TranscriptLines& lines, RecordedRun& run) { AnalysisReader(lines, run).read(); }

}  // namespace transcript_reading
