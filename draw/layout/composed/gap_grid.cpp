#include "layout/composed/gap_grid.h"

#include "layout/composed/geometry.h"
#include "picture/picture_parts.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

namespace composed {

namespace {

// The grid reaches this many squares past the box's inside on every side. A box so large that
// its grid would hold more squares than this is looked at in larger squares, so that the grid
// stays within some tens of megabytes.
constexpr int marginSquares = 2;
constexpr double mostSquares = 1 << 21;

}  // namespace

GapGrid::GapGrid(const BoxInside& inside, boxf bounds, double squareSize, double clearance)
    : spacing(std::max(squareSize, std::sqrt((bounds.UR.x - bounds.LL.x) *
                                             (bounds.UR.y - bounds.LL.y) / mostSquares))) {
    origin = bounds.LL - pointf{marginSquares * spacing, marginSquares * spacing};
    const pointf extent = bounds.UR - origin;
    columns = static_cast<int>(std::ceil(extent.x / spacing)) + marginSquares + 1;
    rows = static_cast<int>(std::ceil(extent.y / spacing)) + marginSquares + 1;
    const std::size_t squares = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    standing.assign(squares, nullptr);
    crowded.assign(squares, false);
    cost.assign(squares, 0);
    cameFrom.assign(squares, -1);
    reachedIn.assign(squares, 0);
    for (const auto& [node, centre] : inside.centres) {
        const pointf half = inside.halves.at(node);
        const bool isLabel = isBoxLabel(node);
        const double reach = (isLabel ? std::max(half.x, half.y) : half.x) + clearance * spacing;
        const int left =
            std::max(0, static_cast<int>(std::floor((centre.x - reach - origin.x) / spacing)));
        const int right = std::min(
            columns - 1, static_cast<int>(std::ceil((centre.x + reach - origin.x) / spacing)));
        const int bottom =
            std::max(0, static_cast<int>(std::floor((centre.y - reach - origin.y) / spacing)));
        const int top = std::min(
            rows - 1, static_cast<int>(std::ceil((centre.y + reach - origin.y) / spacing)));
        for (int row = bottom; row <= top; ++row) {
            for (int column = left; column <= right; ++column) {
                const int square = row * columns + column;
                const pointf middle = centreOf(square);
                const bool isTaken =
                    isLabel ? std::abs(middle.x - centre.x) <= half.x + clearance * spacing &&
                                  std::abs(middle.y - centre.y) <= half.y + clearance * spacing
                            : distanceBetween(middle, centre) <= reach;
                if (!isTaken)
                    continue;
                const auto at = static_cast<std::size_t>(square);
                crowded[at] = crowded[at] || isLabel || standing[at] != nullptr;
                standing[at] = node;
            }
        }
    }
}

int GapGrid::squareAt(pointf point) const {
    const int column = std::clamp(static_cast<int>((point.x - origin.x) / spacing), 0, columns - 1);
    const int row = std::clamp(static_cast<int>((point.y - origin.y) / spacing), 0, rows - 1);
    return row * columns + column;
}

pointf GapGrid::centreOf(int square) const {
    const int column = square % columns;
    const int row = square / columns;
    return origin + pointf{(column + 0.5) * spacing, (row + 0.5) * spacing};
}

bool GapGrid::isOpen(int square, Agnode_t* tail, Agnode_t* head) const {
    const auto at = static_cast<std::size_t>(square);
    Agnode_t* const on = standing[at];
    return !crowded[at] && (on == nullptr || on == tail || on == head);
}

// Whether the straight line from `from` to `to` keeps to open squares, looked at every half square.
bool GapGrid::isClearLine(pointf from, pointf to, Agnode_t* tail, Agnode_t* head) const {
    const int samples = 1 + static_cast<int>(2 * distanceBetween(from, to) / spacing);
    for (int k = 0; k <= samples; ++k) {
        const double t = static_cast<double>(k) / samples;
        if (!isOpen(squareAt(from + t * (to - from)), tail, head))
            return false;
    }
    return true;
}

// The way through `squares` drawn tight: from each point, straight on to the furthest square in
// sight, so that it turns only where a vertex stands in the way.
std::vector<pointf> GapGrid::straightened(const std::vector<int>& squares, pointf from, pointf to,
                                          Agnode_t* tail, Agnode_t* head) const {
    std::vector<pointf> way;
    way.reserve(squares.size());
    for (int square : squares)
        way.push_back(centreOf(square));
    way.front() = from;
    way.back() = to;
    std::vector<pointf> turns;
    std::size_t at = 0;
    const auto isInSight = [&](std::size_t k) { return isClearLine(way[at], way[k], tail, head); };
    while (at + 1 < way.size()) {
        // The furthest square in sight, found by strides that double, then halve.
        std::size_t seen = at + 1;
        std::size_t stride = 1;
        while (seen + stride < way.size() && isInSight(seen + stride)) {
            seen += stride;
            stride *= 2;
        }
        for (stride /= 2; stride > 0; stride /= 2)
            if (seen + stride < way.size() && isInSight(seen + stride))
                seen += stride;
        turns.push_back(way[seen]);
        at = seen;
    }
    return turns;
}

// The squares next to `square`, its eight neighbours, each with the length of the step to it.
template <typename Visit>
void forEachNeighbour(int square, int columns, int rows, double spacing, Visit visit) {
    const int column = square % columns;
    const int row = square / columns;
    for (int down = -1; down <= 1; ++down) {
        for (int across = -1; across <= 1; ++across) {
            const int c = column + across;
            const int r = row + down;
            if ((across == 0 && down == 0) || c < 0 || c >= columns || r < 0 || r >= rows)
                continue;
            visit(r * columns + c, (across != 0 && down != 0 ? std::sqrt(2.0) : 1.0) * spacing);
        }
    }
}

const std::vector<double>& GapGrid::distancesToSide(pointf direction, double side) const {
    // The ways of a box's vertices to one side go in directions and to sides that their
    // rounding alone tells apart. Each side is taken to a quarter of a square, the same whichever
    // way asks first, so that every way is drawn alike in whatever order the ways come.
    const double quarter = spacing / 4;
    side = std::round(side / quarter) * quarter;
    for (const SideDistances& known : sides)
        if (along(known.direction, direction) > 1 - 1e-9 && known.side == side)
            return known.distances;
    // Dijkstra's search from every square past the side at once, through the open squares.
    std::vector<double> distances(standing.size(), std::numeric_limits<double>::infinity());
    using Entry = std::pair<double, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> frontier;
    for (int square = 0; square < columns * rows; ++square)
        if (along(centreOf(square), direction) >= side) {
            distances[static_cast<std::size_t>(square)] = 0;
            frontier.push({0, square});
        }
    while (!frontier.empty()) {
        // Named apart, as a lambda of C++17 may not capture a structured binding.
        const double distance = frontier.top().first;
        const int square = frontier.top().second;
        frontier.pop();
        if (distance > distances[static_cast<std::size_t>(square)])
            continue;
        forEachNeighbour(square, columns, rows, spacing, [&](int next, double step) {
            double& there = distances[static_cast<std::size_t>(next)];
            if (isOpen(next, nullptr, nullptr) && distance + step < there) {
                there = distance + step;
                frontier.push({there, next});
            }
        });
    }
    sides.push_back({direction, side, std::move(distances)});
    return sides.back().distances;
}

// A* over the squares and their eight neighbours, by the length of the way, from the square of
// `from` to the first square that `isGoal` takes; `toGoal` guides it, and where it never
// overestimates what is left, the way found is the shortest. The costs, and the squares each was
// reached from, count only for the squares this search reached.
template <typename IsGoal, typename ToGoal>
std::optional<std::vector<int>> GapGrid::squaresFrom(pointf from, IsGoal isGoal, ToGoal toGoal,
                                                     Agnode_t* tail, Agnode_t* head) const {
    const int start = squareAt(from);
    searches += 1;
    const auto costOf = [&](int square) {
        const auto at = static_cast<std::size_t>(square);
        return reachedIn[at] == searches ? cost[at] : std::numeric_limits<double>::infinity();
    };
    const auto reach = [&](int square, double costThere, int previous) {
        const auto at = static_cast<std::size_t>(square);
        reachedIn[at] = searches;
        cost[at] = costThere;
        cameFrom[at] = previous;
    };
    using Entry = std::pair<double, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> frontier;
    reach(start, 0, -1);
    frontier.push({toGoal(start), start});
    int goal = -1;
    while (!frontier.empty()) {
        const double estimate = frontier.top().first;
        const int square = frontier.top().second;
        frontier.pop();
        if (isGoal(square)) {
            goal = square;
            break;
        }
        const double here = costOf(square);
        if (estimate > here + toGoal(square) + 1e-9)
            continue;
        forEachNeighbour(square, columns, rows, spacing, [&](int next, double step) {
            if ((!isGoal(next) && !isOpen(next, tail, head)) || here + step >= costOf(next))
                return;
            reach(next, here + step, square);
            frontier.push({here + step + toGoal(next), next});
        });
    }
    if (goal < 0)
        return std::nullopt;
    std::vector<int> squares{goal};
    while (squares.back() != start)
        squares.push_back(cameFrom[static_cast<std::size_t>(squares.back())]);
    std::reverse(squares.begin(), squares.end());
    return squares;
}

std::optional<std::vector<pointf>> GapGrid::wayBetween(pointf from, pointf to, Agnode_t* tail,
                                                       Agnode_t* head) const {
    const int goal = squareAt(to);
    const pointf goalCentre = centreOf(goal);
    const std::optional<std::vector<int>> squares = squaresFrom(
        from, [&](int square) { return square == goal; },
        [&](int square) { return distanceBetween(centreOf(square), goalCentre); }, tail, head);
    if (!squares)
        return std::nullopt;
    if (squares->size() < 2)
        return std::vector<pointf>{to};
    return straightened(*squares, from, to, tail, head);
}

std::optional<std::vector<pointf>> GapGrid::wayToSide(pointf from, pointf direction, double side,
                                                      Agnode_t* vertex) const {
    const auto shortOf = [&](pointf centre) { return side - along(centre, direction); };
    // The way left from a square that no vertex stands on, where one leads to the side; from one of
    // the way's own vertex, no less than the straight distance.
    const std::vector<double>& distances = distancesToSide(direction, side);
    const auto leftFrom = [&](int square) {
        const double distance = distances[static_cast<std::size_t>(square)];
        return std::isfinite(distance) ? distance : std::max(0.0, shortOf(centreOf(square)));
    };
    const std::optional<std::vector<int>> squares = squaresFrom(
        from, [&](int square) { return shortOf(centreOf(square)) <= 0; }, leftFrom, vertex, vertex);
    if (!squares)
        return std::nullopt;
    const pointf last = centreOf(squares->back());
    const pointf onSide = last + shortOf(last) * direction;
    if (squares->size() < 2)
        return std::vector<pointf>{onSide};
    return straightened(*squares, from, onSide, vertex, vertex);
}

}  // namespace composed
