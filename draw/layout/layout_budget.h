// What laying a picture out will cost, known before it starts: the boxes, the nodes and edges,
// and the tangle of each box, and from them whether the layout is quick, slow or too large.
#pragma once

#include <graphviz/cgraph.h>

// How a picture is laid out: by dot at once, or box by box and then the map of the boxes (see
// composed_layout.h), which is quicker for large pictures.
enum class LayoutKind { whole, composed };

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

// How long laying a picture of `size` out takes, whole or composed.
LayoutEffort effortOf(LayoutSize size, LayoutKind kind);
