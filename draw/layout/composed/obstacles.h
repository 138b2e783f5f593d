// Routes in a box drawn by force, bowed round the vertices and the label they would pass over.
#pragma once

#include "layout/composed/box_inside.h"

namespace composed {

// Bows each straight edge and way in or out of a box drawn by force round the vertices it would
// pass over; returns how many still pass over one.
int routeAroundVertices(BoxInside& inside);

}  // namespace composed
