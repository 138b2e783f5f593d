/*
 * Tells the program's own boxes and notes from the run's vertices by name alone; a vertex is named
 * by its bare number, which matches none.
 */
#include "picture/picture_parts.h"

#include <cstring>
#include <string>

bool isBox(Agraph_t* subgraph) {
    return std::string(agnameof(subgraph)).compare(0, 7, "cluster") == 0;
}

bool isBoxLabel(Agnode_t* node) {
    return std::string(agnameof(node)).compare(0, std::strlen(boxLabelPrefix), boxLabelPrefix) == 0;
}

bool isProgramsNote(Agnode_t* node) {
    const std::string name = agnameof(node);
    return name == keyNodeName || name == emptyRunNodeName || isBoxLabel(node);
}
