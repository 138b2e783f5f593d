// The user's -G, -N and -E values: set over the program's own, and refused where a picture would
// run or read what is not its own.

#include <graphviz/gvc.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "draw/draw_run.h"
#include "picture/picture.h"

namespace {

// The user's -G, -N and -E values win over the program's own: each is set on the graph, on every
// vertex or on every edge in the DOT, and shows in the SVG; the key and the boxes' labels keep
// their look.
TEST(UsersAttributes, WinOverTheProgramsOwn) {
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

// Links that run nothing are taken into SVG, and DOT, which Graphviz writes escaped, takes any
// value.
TEST(UsersAttributes, HarmlessLinksAndAnyValueInDotAreTaken) {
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

}  // namespace
