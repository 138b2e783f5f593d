/*
 * Reduces the four rank directions to signed unit vectors, so that one dot product measures a box
 * or point whichever way the ranks run.
 */
#include "layout/composed/geometry.h"

#include "picture/cgraph_text.h"

#include <algorithm>
#include <string>

namespace composed {

pointf acrossOf(pointf rankDirection) {
    return {std::abs(rankDirection.y), std::abs(rankDirection.x)};
}

pointf alongOf(pointf rankDirection) {
    return {std::abs(rankDirection.x), std::abs(rankDirection.y)};
}

// Only depth follows the direction's sign: for {0, -1}, depth 10 and offset 3 give {3, -10}.
pointf pointAt(double depth, double offset, pointf rankDirection) {
    return depth * rankDirection + offset * acrossOf(rankDirection);
}

// Under {0, -1} a box from y 0 to 50 has its near side at -50, its top.
double nearSideOf(boxf box, pointf rankDirection) {
    return std::min(along(box.LL, rankDirection), along(box.UR, rankDirection));
}

double farSideOf(boxf box, pointf rankDirection) {
    return std::max(along(box.LL, rankDirection), along(box.UR, rankDirection));
}

pointf rankDirectionOf(Agraph_t* picture) {
    const char* const rankdir = agget(picture, text("rankdir"));
    const std::string direction = rankdir == nullptr ? "" : rankdir;
    if (direction == "LR")
        return {1, 0};
    if (direction == "RL")
        return {-1, 0};
    if (direction == "BT")
        return {0, 1};
    // Also taken where rankdir is unset or in lower case.
    return {0, -1};
}

// Bounds must start at a real point, or their initial corners stay included.
void include(boxf& bounds, pointf point) {
    bounds = {{std::min(bounds.LL.x, point.x), std::min(bounds.LL.y, point.y)},
              {std::max(bounds.UR.x, point.x), std::max(bounds.UR.y, point.y)}};
}

}  // namespace composed
