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

enum class Format { dot, svg, png, pdf, html };

// Every format, once: its name for -T, which is also the file ending that asks for it, another
// ending that does, the Graphviz device that renders it (none for DOT, written as built, or for
// the page, which is made around an SVG), whether it is a bitmap, drawn at a resolution, and
// whether it is markup that a browser reads.
struct FormatInfo {
    Format format;
    const char* name;
    const char* otherEnding;
    const char* device;
    bool isBitmap;
    bool isMarkup;
};
const FormatInfo& infoOf(Format format);

// The format a name or file ending such as "svg" or "gv" stands for.
std::optional<Format> formatNamed(const std::string& name);
// The formats' names as a sentence lists them: "dot, svg, png, pdf or html".
std::string formatNames();
// The ending of a file's name, after the last dot of its last part, in lower case (run.svg and
// run.SVG: svg), if it has one: /dev/null, a FIFO named pipe or .profile has none.
std::optional<std::string> endingOf(const std::string& name);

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

// How long a layout will take dot, known before it starts. Its time grows faster than the
// picture: with the number of boxes, with the nodes and edges, and most with the edges that
// close cycles inside a box, times the box's vertices (its tangle), which cost far more than a
// long cycle's nodes and edges. The program's own notes are not counted, so that a picture's
// size is the same with its key or without; a box's label is weighed with its box.
struct LayoutSize {
    int boxes = 0;
    int nodesAndEdges = 0;
    long long cycleEdges = 0;  // in all boxes: the pairs joined beyond the fewest that join each
    long long tangle = 0;      // the sum over the boxes of their cycle edges times their vertices
};
enum class LayoutEffort { quick, slow, tooLarge };
// What makes one box costly to lay out: its vertices, and the edges that close cycles among them.
struct BoxTangle {
    long long vertices = 0;
    long long cycleEdges = 0;  // the pairs joined beyond the fewest that join the vertices
    long long tangle() const { return cycleEdges * vertices; }
};
// The tangle of the box `cluster`; `root` holds its edges.
BoxTangle tangleOf(Agraph_t* root, Agraph_t* cluster);
LayoutSize layoutSizeOf(Agraph_t* graph);
// Cuts the crossing minimisation of a layout predicted slow to a tenth of dot's default passes,
// where most of its time goes; a user's -Gmclimit wins.
void quickenSlowLayout(Agraph_t* graph);

// The nodes that are the program's words rather than the run's: the key, the note of a run
// without vertices, and each box's label (label_0, label_1 and so on), with the edges that place
// them. They keep their look whatever the user sets, and are no part of the layout's size.
constexpr const char* keyNodeName = "key";
constexpr const char* emptyRunNodeName = "nothing";
constexpr const char* boxLabelPrefix = "label_";
// A component's box, a subgraph named cluster_0, cluster_1 and so on, which dot draws as a box.
bool isBox(Agraph_t* subgraph);
bool isBoxLabel(Agnode_t* node);

// A bitmap is never wider or taller than this many pixels: larger ones are drawn at a lower
// resolution, down to the lowest, since common image tools refuse to open them; one too large
// even then is refused.
constexpr double maxBitmapPixels = 16384;
constexpr double lowestBitmapDpi = 1;

// How a picture is laid out: by dot at once, or box by box and then the map of the boxes (see
// composed_layout.h), which is quicker for large pictures.
enum class LayoutKind { whole, composed };

// How long laying a picture of `size` out takes, whole or composed.
LayoutEffort effortOf(LayoutSize size, LayoutKind kind);

// The picture's bytes in `format`. `attributes` are set after the program's own, on the graph
// and on every vertex and edge, so they win.
// `notices` gets what the user should hear of: a resolution lowered to fit, Graphviz's warnings.
std::string render(Agraph_t* graph, Format format, LayoutKind layout,
                   const std::vector<UserAttribute>& attributes, std::vector<std::string>& notices);
