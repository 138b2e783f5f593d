// A box's inside laid out by a force-directed engine, as a square: for boxes too large or too
// tangled for dot to rank quickly.
#pragma once

#include <graphviz/gvc.h>

#include <optional>

#include "layout/composed/box_inside.h"
#include "layout/composed/crossings.h"

namespace composed {

// Lays the inside of `box` out with the force-directed `engine`, its vertices apart and its
// edges straight, or bowed round the vertices in their way; its label goes in a strip on the
// side edges come in by, and each vertex that edges leave or enter by gets a way to the box's
// side.
std::optional<BoxInside> layOutByForce(GVC_t* context, Agraph_t* picture, Agraph_t* box,
                                       const Crossings& crossings, const char* engine,
                                       pointf rankDirection);

}  // namespace composed
