#include "steps.h"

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
                out += "\\u00" + std::string{"0123456789abcdef"[c >> 4], "0123456789abcdef"[c & 15]};
            else
                out += c;
        }
    }
    return out;
}

std::string list(const std::vector<int>& numbers) {
    std::string out = "[";
    for (std::size_t i = 0; i < numbers.size(); ++i)
        out += (i > 0 ? "," : "") + std::to_string(numbers[i]);
    return out + "]";
}

// One step: what it does, the analysis line it shows (-1 for none), and what it needs.
std::string step(const char* kind, int line, const std::string& rest = "") {
    return std::string("{\"kind\":\"") + kind + "\",\"line\":" + std::to_string(line) + rest + "}";
}

// The steps, in the order of the analysis lines that do something (see RecordedRun's
// analysisLines for where each stands). A search pops vertices from the stack until it meets
// one not yet in a component; those already placed are passed over, as the program does.
std::vector<std::string> stepsOf(const RecordedRun& run) {
    const int n = run.vertexCount;
    std::vector<std::string> steps{step("entered", -1), step("reverse", 0)};
    for (int place = 0; place < n; ++place)
        steps.push_back(step("push", 2 + place,
                             ",\"vertex\":" + std::to_string(run.finishOrder[place]) +
                                 ",\"finish\":" + std::to_string(place + 1)));
    steps.push_back(step("forward", 2 + n));
    int top = n - 1;
    const auto popsUntil = [&](int component) {
        std::vector<int> passedOver;
        while (top >= 0 && run.componentOf[run.finishOrder[top]] < component)
            passedOver.push_back(run.finishOrder[top--]);
        return passedOver;
    };
    for (int c = 0; c < run.componentCount; ++c) {
        const std::vector<int> passedOver = popsUntil(c);
        --top;  // the search's own vertex
        steps.push_back(step("search", 3 + n + c,
                             ",\"vertex\":" + std::to_string(run.searchRoots[c]) +
                                 ",\"component\":" + std::to_string(c) +
                                 ",\"passedOver\":" + list(passedOver)));
    }
    steps.push_back(step("report", 3 + n + run.componentCount,
                         ",\"passedOver\":" + list(popsUntil(run.componentCount))));
    return steps;
}

std::string runData(const RecordedRun& run) {
    std::string data = "{\"componentOf\":" + list(run.componentOf) + ",\"lines\":[";
    for (std::size_t i = 0; i < run.analysisLines.size(); ++i)
        data += (i > 0 ? ",\"" : "\"") + escaped(run.analysisLines[i]) + "\"";
    data += "],\"steps\":[";
    const std::vector<std::string> steps = stepsOf(run);
    for (std::size_t i = 0; i < steps.size(); ++i)
        data += (i > 0 ? ",\n" : "\n") + steps[i];
    return data + "]}";
}

// The SVG element itself, without the XML declaration and doctype of a file of its own.
std::string inlineSvg(const std::string& svg) {
    const std::size_t start = svg.find("<svg");
    return start == std::string::npos ? svg : svg.substr(start);
}

}  // namespace

std::string stepsPage(const RecordedRun& run, const std::string& svg) {
    return std::string("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                       "<title>scc: both passes, step by step</title>\n<style>\n") +
           stepsStyle + "</style>\n</head>\n<body>\n"
           "<header><h1>Kosaraju's two passes, step by step</h1>\n"
           "<nav aria-label=\"steps\">"
           "<button type=\"button\" id=\"first\">First</button>"
           "<button type=\"button\" id=\"back\">Back</button>"
           "<button type=\"button\" id=\"play\">Play</button>"
           "<button type=\"button\" id=\"next\">Next</button>"
           "<button type=\"button\" id=\"last\">Last</button>"
           "<span id=\"position\" aria-live=\"polite\"></span></nav>\n"
           "<p id=\"explanation\"></p></header>\n"
           "<main>\n<figure id=\"picture\">\n" + inlineSvg(svg) + "</figure>\n"
           "<section id=\"stack-panel\" aria-label=\"the first pass's stack\"><h2>Stack</h2>"
           "<p class=\"hint\">top first</p><ol id=\"stack\"></ol></section>\n"
           "<section id=\"lines-panel\" aria-label=\"the analysis lines of the transcript\">"
           "<h2>Transcript</h2><ol id=\"lines\"></ol></section>\n</main>\n"
           "<script type=\"application/json\" id=\"run\">" + runData(run) + "</script>\n"
           "<script>\n" + stepsScript + "</script>\n</body>\n</html>\n";
}
