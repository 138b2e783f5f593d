// A box's inside laid out by dot, in ranks, as the whole picture would be: for boxes small and
// untangled enough for that to be quick.
#pragma once

#include <graphviz/gvc.h>

#include <optional>

#include "layout/composed/box_inside.h"
#include "layout/composed/crossings.h"

namespace composed {

// Lays the inside of `box` out with dot, alone, with a point on its first rank for each vertex
// entered from another box and one on its last for each vertex left for another.
std::optional<BoxInside> layOutRanked(GVC_t* context, Agraph_t* picture, Agraph_t* box,
                                      const Crossings& crossings);

}  // namespace composed
