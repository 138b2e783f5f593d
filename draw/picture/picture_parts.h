// The parts of a picture that the program names itself: the components' boxes, their labels,
// and its own notes, which keep their look whatever the user sets.
#pragma once

#include <graphviz/cgraph.h>

// The nodes that are the program's words rather than the run's: the key, the note of a run
// without vertices, and each box's label (label_0, label_1 and so on), with the edges that place
// them. They keep their look whatever the user sets, and are no part of the layout's size.
constexpr const char* keyNodeName = "key";
constexpr const char* emptyRunNodeName = "nothing";
constexpr const char* boxLabelPrefix = "label_";
// A component's box, a subgraph named cluster_0, cluster_1 and so on, which dot draws as a box.
bool isBox(Agraph_t* subgraph);
bool isBoxLabel(Agnode_t* node);
// Whether `node` is one of the program's notes: the key, the note of a run without vertices, or
// a box's label.
bool isProgramsNote(Agnode_t* node);
