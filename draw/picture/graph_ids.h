// Graphs whose subgraphs come in the order the program made them.
#pragma once

#include <graphviz/cgraph.h>

#include <string>

// A directed graph `name`, closed with agclose. cgraph keeps a graph's subgraphs in the order of
// their ids, and its own ids for names are the addresses of the names' copies, which the heap
// decides: the same transcript read in other pieces gave other layouts. Here the ids count names
// in the order they are first given, so that one transcript always draws one picture.
Agraph_t* openDirectedGraph(const std::string& name);
