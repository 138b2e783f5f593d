// The gaps between the vertices of a box drawn by force, as a grid of squares, for the routes
// that no bow clears: the shortest way between two points through squares that no vertex but the
// route's own ends, and not the box's label, stands on.
#pragma once

#include <graphviz/gvc.h>

#include <optional>
#include <vector>

#include "layout/composed/box_inside.h"

namespace composed {

class GapGrid {
public:
    // The squares of `bounds`, `squareSize` points wide or wider for a very large box, each marked
    // with what of `inside` stands on it or comes within `clearance` squares of its centre.
    GapGrid(const BoxInside& inside, boxf bounds, double squareSize, double clearance);

    // The points where the shortest way from `from` to `to` turns, and `to` last; none where
    // every way is blocked.
    std::optional<std::vector<pointf>> wayBetween(pointf from, pointf to, Agnode_t* tail,
                                                  Agnode_t* head) const;

    // The points where the shortest way from `from` to the line across `direction` at `side`
    // (a box's side, as a distance along `direction`) turns, and where it meets that line last;
    // none where every way is blocked. `vertex` is the way's own.
    std::optional<std::vector<pointf>> wayToSide(pointf from, pointf direction, double side,
                                                 Agnode_t* vertex) const;

private:
    template <typename IsGoal, typename ToGoal>
    std::optional<std::vector<int>> squaresFrom(pointf from, IsGoal isGoal, ToGoal toGoal,
                                                Agnode_t* tail, Agnode_t* head) const;
    int squareAt(pointf point) const;
    pointf centreOf(int square) const;
    bool isOpen(int square, Agnode_t* tail, Agnode_t* head) const;
    bool isClearLine(pointf from, pointf to, Agnode_t* tail, Agnode_t* head) const;
    // How far each square is from the line across `direction` at `side`, the way through the
    // squares that no vertex stands on; infinite where none reaches it.
    const std::vector<double>& distancesToSide(pointf direction, double side) const;
    std::vector<pointf> straightened(const std::vector<int>& squares, pointf from, pointf to,
                                     Agnode_t* tail, Agnode_t* head) const;

    pointf origin{};
    double spacing;
    int columns = 0;
    int rows = 0;
    // The vertex that stands on each square, or nullptr; a square that the label, or more than
    // one vertex, stands on is crowded, and no route passes it.
    std::vector<Agnode_t*> standing;
    std::vector<bool> crowded;
    // Each search's marks, kept from one search to the next so that a search touches only the
    // squares it reaches: a square's cost, and the square it was reached from, are the search's
    // only where it was reached in that search.
    mutable std::vector<double> cost;
    mutable std::vector<int> cameFrom;
    mutable std::vector<unsigned> reachedIn;
    mutable unsigned searches = 0;
    // The distances to each side that ways have been looked for to, made once for all of them:
    // every way out of a box, or into it, goes to one of its two sides.
    struct SideDistances {
        pointf direction;
        double side;
        std::vector<double> distances;
    };
    mutable std::vector<SideDistances> sides;
};

}  // namespace composed
