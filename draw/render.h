// Laying a picture out with Graphviz's dot engine and writing it in one of the formats people
// ask for: the DOT text of the graph as built, or SVG, PNG or PDF.
#pragma once

#include <graphviz/cgraph.h>

#include <cstdio>
#include <optional>
#include <string>

enum class Format { dot, svg, png, pdf };

// The format a name such as "svg" stands for.
std::optional<Format> formatNamed(const std::string& name);
// The format that a file name's ending asks for (run.svg, run.gv), if it asks for one.
std::optional<Format> formatOfFile(const std::string& path);

// Writes `graph` to `out`; false if Graphviz could not lay it out or render it.
bool render(Agraph_t* graph, Format format, std::FILE* out);
