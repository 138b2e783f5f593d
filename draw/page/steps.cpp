#include "page/steps.h"

#include <string_view>
#include <utility>
#include <vector>

#include "steps_assets.h"

namespace {

// Text for a JSON string or an HTML element, with nothing in it that could end either early.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '<': out += "\\u003c"; break;
        case '>': out += "\\u003e"; break;
        case '&': out += "\\u0026"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                out +=
                    "\\u00" + std::string{"0123456789abcdef"[c >> 4], "0123456789abcdef"[c & 15]};
            else
                out += c;
        }
    }
    return out;
}

const char* nameOf(AnalysisEvent::Kind kind) {
    using Kind = AnalysisEvent::Kind;
    switch (kind) {
    case Kind::reversal: return "reversal";
    case Kind::firstPass: return "firstPass";
    case Kind::startReached: return "startReached";
    case Kind::reach: return "reach";
    case Kind::passOver: return "passOver";
    case Kind::finish: return "finish";
    case Kind::secondPass: return "secondPass";
    case Kind::popReached: return "popReached";
    case Kind::popUnreached: return "popUnreached";
    case Kind::report: return "report";
    }
    return "";
}

const char* nameOf(EdgeKind kind) {
    switch (kind) {
    case EdgeKind::none: return "";
    case EdgeKind::tree: return "tree";
    case EdgeKind::back: return "back";
    case EdgeKind::forward: return "forward";
    case EdgeKind::cross: return "cross";
    }
    return "";
}

// An event as the page takes it: [kind, vertex, edge, edge kind, line], -1 and "" for none.
std::string eventData(const AnalysisEvent& event) {
    return std::string("[\"") + nameOf(event.kind) + "\"," + std::to_string(event.vertex) + "," +
           std::to_string(event.edge) + ",\"" + nameOf(event.edgeKind) + "\"," +
           std::to_string(event.line) + "]";
}

// The run as the page's script takes it: the graph's edges, the analysis lines, and the events
// of both passes, which the page's levels of detail choose their steps from; the page finds the
// components as its replay of the second pass does.
std::string runData(const RecordedRun& run) {
    std::string data = "{\"vertexCount\":" + std::to_string(run.vertexCount) + ",\"edges\":[";
    const std::vector<std::pair<int, int>> edges = edgesOf(run);
    for (std::size_t i = 0; i < edges.size(); ++i)
        data += (i > 0 ? ",[" : "[") + std::to_string(edges[i].first) + "," +
                std::to_string(edges[i].second) + "]";
    data += "],\"lines\":[";
    for (std::size_t i = 0; i < run.analysisLines.size(); ++i)
        data += (i > 0 ? ",\"" : "\"") + escaped(run.analysisLines[i]) + "\"";
    data += "],\"events\":[";
    for (std::size_t i = 0; i < run.events.size(); ++i)
        data += (i > 0 ? ",\n" : "\n") + eventData(run.events[i]);
    return data + "]}";
}

// The SVG element itself, without the XML declaration and doctype of a file of its own.
std::string_view inlineSvg(std::string_view svg) {
    const std::size_t start = svg.find("<svg");
    return start == std::string_view::npos ? svg : svg.substr(start);
}

}  // namespace

StepsPage::StepsPage(const RecordedRun& run, std::string_view picture,
                     std::string_view passesPicture)
    : svg(picture), passesSvg(passesPicture), data(runData(run)) {}

std::vector<std::string_view> StepsPage::pieces() const {
    const std::string_view markup = stepsMarkup;
    const std::pair<std::string_view, std::string_view> fills[] = {
        {"@style@", stepsStyle},
        {"@passes@", inlineSvg(passesSvg)},
        {"@picture@", inlineSvg(svg)},
        {"@run@", data},
        {"@script@", stepsScript}};
    // Each mark is looked for in the markup alone, after the one before it, never in what
    // filled an earlier one.
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    for (const auto& [mark, fill] : fills) {
        const std::size_t at = markup.find(mark, from);
        pieces.push_back(markup.substr(from, at - from));
        pieces.push_back(fill);
        from = at + mark.size();
    }
    pieces.push_back(markup.substr(from));
    return pieces;
}
