// The picture's attributes, copied onto the graphs that lay its parts out, so that each part is
// drawn as it would be in the whole.
#pragma once

#include <graphviz/cgraph.h>

namespace composed {

// Every attribute of kind `kind` that `from` in `source` has, set on `to` in `target`; an HTML-like
// label stays one.
void copyAttributes(Agraph_t* source, void* from, Agraph_t* target, void* to, int kind);
// The picture's own layout settings, which every layout of a part of it keeps, set on `part`.
void copyLayoutSettings(Agraph_t* picture, Agraph_t* part);

}  // namespace composed
