// Laying a picture out with Graphviz's dot engine and rendering it, into memory, in one of the
// formats people ask for: the DOT text of the graph as built, or SVG, PNG or PDF. (HTML, the
// replay page, is made around the SVG.) Writes nothing: what Graphviz says comes back as the
// program's own words.
#pragma once

#include <graphviz/cgraph.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "layout/layout_budget.h"
#include "render/formats.h"

// An attribute given on the command line as dot(1) takes it: -Gname=value for the graph,
// -Nname=value and -Ename=value for every node and edge. The user's value wins over the
// program's, except on the program's own notes.
struct UserAttribute {
    int kind;  // AGRAPH, AGNODE or AGEDGE
    std::string name;
    std::string value;
};

// The lines of `text` that hold anything, without their line breaks: Graphviz's words, said one
// line each.
std::vector<std::string> nonEmptyLinesOf(const std::string& text);

// Graphviz could not lay the picture out or render it; says what Graphviz said.
class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A bitmap is never wider or taller than this many pixels: larger ones are drawn at a lower
// resolution, down to the lowest, since common image tools refuse to open them; one too large
// even then is refused.
constexpr double maxBitmapPixels = 16384;
constexpr double lowestBitmapDpi = 1;

// The picture's bytes in `format`. `attributes` are set after the program's own, on the graph
// and on every vertex and edge, so they win.
// `notices` gets what the user should hear of: a resolution lowered to fit, Graphviz's warnings.
// It runs in a process of its own, which ends with the picture: what Graphviz holds is left to
// that end.
std::string render(Agraph_t* graph, Format format, LayoutKind layout,
                   const std::vector<UserAttribute>& attributes, std::vector<std::string>& notices);
