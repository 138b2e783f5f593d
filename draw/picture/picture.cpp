#include "picture/picture.h"

#include "picture/cgraph_text.h"
#include "picture/graph_ids.h"
#include "picture/picture_parts.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// ColorBrewer's Set2, which Graphviz knows by name: eight colours told apart by colour-blind
// readers too. Components past the eighth take the palette again; their labels tell them apart.
const char* const palette = "set28";
constexpr int paletteSize = 8;

std::string colourOf(int component) { return std::to_string(component % paletteSize + 1); }

// An HTML-like label, which cgraph keeps apart from plain strings.
void setHtmlLabel(Agraph_t* graph, void* object, const std::string& html) {
    char* const label = agstrdup_html(graph, text(html));
    agsafeset(object, text("label"), label, text(""));
    agstrfree(graph, label);
}

GraphPointer openDirected(const std::string& name) { return GraphPointer(openDirectedGraph(name)); }

std::string nameOf(int vertex) { return std::to_string(vertex); }

// Where the box of component c goes among `boxes`: the graph itself for a few; past that, groups
// of a few nested as deep as needed. Graphviz's DOT writer looks through every subgraph of a graph
// for each node and edge it writes, so boxes side by side would take time that grows with the
// square of their number. The groups are plain subgraphs, which change nothing in the layout.
Agraph_t* parentOfBox(Agraph_t* g, int c, int boxes) {
    constexpr long long boxesToAGroup = 16;
    long long span = 1;
    while (span * boxesToAGroup < boxes)
        span *= boxesToAGroup;
    Agraph_t* parent = g;
    for (; span > 1; span /= boxesToAGroup)
        parent = agsubg(parent,
                        text("group_" + std::to_string(span) + "_" + std::to_string(c / span)), 1);
    return parent;
}

// A run without vertices has no graph: its picture says so rather than being blank.
void sayNothingToDraw(Agraph_t* g) {
    Agnode_t* const note = agnode(g, text(emptyRunNodeName), 1);
    set(note, "shape", "plaintext");
    set(note, "label", "The run had no vertices: there is nothing to draw.");
}

// What the marks of the picture mean, in a corner of its own.
void addKey(Agraph_t* g) {
    Agnode_t* const key = agnode(g, text(keyNodeName), 1);
    set(key, "shape", "plaintext");
    set(key, "style", "");
    setHtmlLabel(
        g, key,
        "<TABLE BORDER=\"1\" COLOR=\"gray60\" CELLBORDER=\"0\" CELLPADDING=\"2\">"
        "<TR><TD ALIGN=\"LEFT\"><B>Key</B></TD></TR>"
        "<TR><TD ALIGN=\"LEFT\">finish N: the Nth vertex whose first-pass search finished</TD></TR>"
        "<TR><TD ALIGN=\"LEFT\">double outline: a second-pass search started there</TD></TR>"
        "<TR><TD ALIGN=\"LEFT\">dashed arrow: an edge between two components</TD></TR>"
        "</TABLE>");
}

// How the picture differs between a file of its own and the replay page, and on the page between
// the passes, whose picture groups nothing, and the report.
struct Look {
    bool withKey;
    bool isForSteps;
    bool isGrouped = true;
};

// The second line of a vertex's label: its place in the finish order, or on the page a stand-in
// for its d/f, as wide as the widest: both times of the one clock run to 2N.
std::string secondLineOf(const RecordedRun& run, int finishPlace, const Look& look) {
    if (!look.isForSteps)
        return "<FONT POINT-SIZE=\"9\">finish " + std::to_string(finishPlace) + "</FONT>";
    const std::string widest(std::to_string(2 * run.vertexCount).size(), '0');
    return "<FONT POINT-SIZE=\"13\">" + widest + "/" + widest + "</FONT>";
}

// The page's picture lies left to right and closer, its text larger and in a plainer face, so
// that it fills a window wider than tall at a size that can be read.
void setStepsLayout(Agraph_t* g) {
    set(g, "rankdir", "LR");
    set(g, "ranksep", "0.3");
    set(g, "nodesep", "0.15");
    agattr(g, AGNODE, text("fontname"), text("Helvetica"));
    agattr(g, AGNODE, text("fontsize"), text("16"));
    agattr(g, AGNODE, text("margin"), text("0"));
}

GraphPointer drawPicture(const RecordedRun& run, const Look& look) {
    GraphPointer graph = openDirected("scc");
    Agraph_t* const g = graph.get();
    if (run.vertexCount == 0) {
        sayNothingToDraw(g);
        return graph;
    }
    // Placing the nodes of many boxes exactly takes dot long past a few hundred vertices; a
    // bounded effort draws 500 in 2.5 s rather than 9.4 s, and small pictures come out the same.
    set(g, "nslimit", "1");
    if (look.isForSteps)
        setStepsLayout(g);
    // With no box round them, the vertices at the picture's edges would touch the edges of the
    // page's view, which the current vertex's heavier outline would then reach past.
    if (!look.isGrouped)
        set(g, "pad", "0.2");
    agattr(g, AGNODE, text("shape"), text("circle"));
    agattr(g, AGNODE, text("style"), text("filled"));
    agattr(g, AGNODE, text("fillcolor"), text("white"));

    std::vector<Agraph_t*> boxes;
    std::vector<Agnode_t*> labels;
    for (int c = 0; look.isGrouped && c < run.componentCount; ++c) {
        Agraph_t* const box =
            agsubg(parentOfBox(g, c, run.componentCount), text("cluster_" + std::to_string(c)), 1);
        // A node of its own in the box rather than the box's label, so that dot routes the edges
        // around it: wherever a box's label stands, some edge between components crosses it.
        Agnode_t* const label = agnode(box, text(boxLabelPrefix + std::to_string(c)), 1);
        set(label, "shape", "plaintext");
        set(label, "style", "");
        set(label, "fontsize", "11");
        set(label, "label", "component " + std::to_string(c));
        labels.push_back(label);
        set(box, "style", "filled");
        set(box, "colorscheme", palette);
        set(box, "fillcolor", colourOf(c));
        boxes.push_back(box);
    }

    std::vector<int> finishPlace(run.finishOrder.size());
    for (std::size_t place = 0; place < run.finishOrder.size(); ++place)
        finishPlace[run.finishOrder[place]] = static_cast<int>(place) + 1;
    std::vector<Agnode_t*> nodes;
    for (int v = 0; v < run.vertexCount; ++v) {
        Agraph_t* const box = look.isGrouped ? boxes[run.componentOf[v]] : g;
        Agnode_t* const node = agnode(box, text(nameOf(v)), 1);
        setHtmlLabel(g, node, nameOf(v) + "<BR/>" + secondLineOf(run, finishPlace[v], look));
        nodes.push_back(node);
    }
    for (int root : run.searchRoots)
        set(nodes[root], "peripheries", "2");
    // Each label stands above its search's root, tied to it by an edge that is not drawn: left
    // free in its box, a label slows dot's layout of a large component several times over.
    for (int c = 0; look.isGrouped && c < run.componentCount; ++c) {
        Agnode_t* const root = nodes[run.searchRoots[c]];
        set(agedge(g, labels[c], root, nullptr, 1), "style", "invis");
        // Left to right, in the root's rank, which stands it beside the root, rather than in a
        // rank of its own that would lengthen the picture by a label's width at every box.
        if (look.isForSteps) {
            Agraph_t* const rank = agsubg(boxes[c], text("rank_" + std::to_string(c)), 1);
            set(rank, "rank", "same");
            agsubnode(rank, labels[c], 1);
            agsubnode(rank, root, 1);
        }
    }

    for (int from = 0; from < run.vertexCount; ++from) {
        for (int to : run.lists[from]) {
            Agedge_t* const edge = agedge(g, nodes[from], nodes[to], nullptr, 1);
            // The page draws every edge alike until its pass classifies it: an edge marked as
            // between components would tell the answer before the run finds it.
            if (run.componentOf[from] != run.componentOf[to] && !look.isForSteps) {
                set(edge, "style", "dashed");
                set(edge, "penwidth", "1.6");
                set(edge, "arrowsize", "1.2");
                // Two ranks long, so that it runs in the open between the boxes.
                set(edge, "minlen", "2");
            }
        }
    }
    if (look.withKey)
        addKey(g);
    return graph;
}

}  // namespace

GraphPointer pictureOfGraph(const RecordedRun& run, bool withKey) {
    return drawPicture(run, {withKey, false});
}

GraphPointer pictureForSteps(const RecordedRun& run) { return drawPicture(run, {false, true}); }

GraphPointer pictureForPasses(const RecordedRun& run) {
    return drawPicture(run, {false, true, false});
}

GraphPointer mapOfComponents(const RecordedRun& run) {
    GraphPointer graph = openDirected("components");
    Agraph_t* const g = graph.get();
    if (run.vertexCount == 0) {
        sayNothingToDraw(g);
        return graph;
    }
    agattr(g, AGNODE, text("shape"), text("box"));
    agattr(g, AGNODE, text("style"), text("rounded,filled"));
    agattr(g, AGNODE, text("colorscheme"), text(palette));

    std::vector<std::string> members(static_cast<std::size_t>(run.componentCount));
    std::vector<int> counts(static_cast<std::size_t>(run.componentCount), 0);
    for (int v = 0; v < run.vertexCount; ++v) {
        const auto c = static_cast<std::size_t>(run.componentOf[v]);
        // Eight ids to a line (\\n is a line break in a Graphviz label), so that a large
        // component stays a box rather than a strip.
        members[c] += counts[c] == 0 ? "" : counts[c] % 8 == 0 ? ",\\n" : ", ";
        members[c] += nameOf(v);
        ++counts[c];
    }
    std::vector<Agnode_t*> nodes;
    for (int c = 0; c < run.componentCount; ++c) {
        Agnode_t* const node = agnode(g, text("component_" + std::to_string(c)), 1);
        set(node, "label", "component " + std::to_string(c) + "\\n" + members[c]);
        set(node, "fillcolor", colourOf(c));
        nodes.push_back(node);
    }

    std::set<std::pair<int, int>> joined;
    for (int from = 0; from < run.vertexCount; ++from) {
        for (int to : run.lists[from]) {
            const int a = run.componentOf[from];
            const int b = run.componentOf[to];
            if (a != b && joined.insert({a, b}).second)
                agedge(g, nodes[a], nodes[b], nullptr, 1);
        }
    }
    return graph;
}
