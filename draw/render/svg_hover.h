// An SVG picture that shows, with no script, which edge the pointer is on: the edge heavier and
// in an accent colour, with a dot at each of its two ends, so that an edge between two boxes can
// be followed from one end to the other.
#pragma once

#include <string>

// Puts the style that does so first in the root element of `svg`, as Graphviz wrote it.
void addEdgeHover(std::string& svg);
