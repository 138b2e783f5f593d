// The boxes' insides laid out side by side, in processes of their own: each box is laid out
// alone, and one process laying thousands out in turn leaves the machine's other processors idle
// (docs/layout-times.md).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "layout/composed/box_inside.h"

namespace composed {

using LayOutBox = std::function<std::optional<BoxInside>(std::size_t box)>;

// The inside of each box, 0 to `weights.size()`, as `layOut` lays it out; `weights` is each
// box's share of the work, its nodes. Past a thousand nodes in all, the boxes are dealt out by
// weight to processes of their own, one for each processor the run may use: each box's layout
// depends on that box alone, and the picture is the one that laying them out in turn gives. None
// where a layout failed.
std::optional<std::vector<BoxInside>> layOutSideBySide(const std::vector<double>& weights,
                                                       const LayOutBox& layOut);

}  // namespace composed
