// The pictures of a run, built as Graphviz graphs with cgraph: the graph itself with every
// component in a box of its own colour, and the map of components. Knows nothing of transcript
// lines, and lays nothing out.
#pragma once

#include <graphviz/cgraph.h>

#include <memory>

#include "transcript/transcript.h"

struct CloseGraph {
    void operator()(Agraph_t* graph) const { agclose(graph); }
};
using GraphPointer = std::unique_ptr<Agraph_t, CloseGraph>;

// Every vertex, labelled with its id and its place in the first pass's finish order, inside the
// box of its component; a double outline on the vertex each second-pass search started from;
// edges inside a component solid, edges between components dashed and heavier; and, unless left
// out, a key that says what these marks mean.
GraphPointer pictureOfGraph(const RecordedRun& run, bool withKey);

// The same picture as the replay page shows it, without the key (the page has its own) and with
// every edge drawn alike, since the page tells an edge's kind as its passes find it: laid out
// left to right and closer, so that a run of a dozen vertices fills a window wider than tall at
// a size that can be read, each vertex's second line (its d/f there) nearly as large as its id,
// holding a stand-in as wide as the widest d/f of the run.
GraphPointer pictureForSteps(const RecordedRun& run);

// The replay page's picture of the passes: its vertices and edges as pictureForSteps has them,
// with no component grouped or boxed, so that where a vertex stands tells nothing of its
// component before the second pass finds it.
GraphPointer pictureForPasses(const RecordedRun& run);

// One node per component, listing its vertices, and one edge per pair of components that an
// edge of the graph joins: the graph of components, a DAG.
GraphPointer mapOfComponents(const RecordedRun& run);
