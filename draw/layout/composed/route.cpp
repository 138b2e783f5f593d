#include "layout/composed/route.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace composed {

namespace {

// The radius, in points, of the turns an edge between boxes takes in a moat.
constexpr double cornerRadius = 6;
// Points this near each other, or to a line, are one to the picture, which writes a hundredth
// of a point.
constexpr double samePlace = 0.005;

// Whether the piece of `points` from `k` on, a cubic, is a straight line from its first point
// to its last: its control points lie on that line, between its ends.
bool isStraight(const std::vector<pointf>& points, std::size_t k) {
    const pointf from = points[k];
    const pointf to = points[k + 3];
    const double length = distanceBetween(from, to);
    return std::all_of(
        points.begin() + static_cast<long>(k) + 1, points.begin() + static_cast<long>(k) + 3,
        [&](pointf control) {
            if (length < samePlace)
                return distanceBetween(control, from) < samePlace;
            const pointf offset = control - from;
            const double along = (offset.x * (to.x - from.x) + offset.y * (to.y - from.y)) / length;
            const double off =
                std::abs(offset.x * (to.y - from.y) - offset.y * (to.x - from.x)) / length;
            return off < samePlace && along > -samePlace && along < length + samePlace;
        });
}

// `route` with each run of straight pieces that go on the same way drawn as one, and pieces of
// no length left out: the same line, in a few points where the turns and the lanes left many. A
// route of no length at all stays as it is, a piece that Graphviz can read.
Route withStraightRunsJoined(const Route& route) {
    if (route.points.size() < 4)
        return route;
    Route joined{{route.points.front()}, route.startTip, route.endTip};
    std::optional<pointf> runEnd;
    const auto endRun = [&] {
        if (runEnd)
            lineTo(joined, *runEnd);
        runEnd.reset();
    };
    for (std::size_t k = 0; k + 3 < route.points.size(); k += 3) {
        const pointf to = route.points[k + 3];
        if (!isStraight(route.points, k)) {
            endRun();
            joined.points.insert(joined.points.end(),
                                 route.points.begin() + static_cast<long>(k) + 1,
                                 route.points.begin() + static_cast<long>(k) + 4);
            continue;
        }
        const pointf start = joined.points.back();
        const pointf end = runEnd.value_or(start);
        if (distanceBetween(end, to) < samePlace)
            continue;
        const bool goesOn =
            distanceBetween(start, end) >= samePlace &&
            std::abs((end.x - start.x) * (to.y - end.y) - (end.y - start.y) * (to.x - end.x)) <
                samePlace * distanceBetween(end, to) &&
            (end.x - start.x) * (to.x - end.x) + (end.y - start.y) * (to.y - end.y) > 0;
        if (runEnd && !goesOn)
            endRun();
        runEnd = to;
    }
    endRun();
    return joined.points.size() < 4 ? route : joined;
}

// `value` to a hundredth at the end of `text`, as printf's "%.2f" writes it but where the value
// lies within a rounding error of a half, which this may take either way. The picture writes every
// coordinate to a hundredth, and a large picture's routes hold hundreds of thousands of points,
// which this writes in a third of the time that the standard conversions take.
void appendHundredths(std::string& text, double value) {
    long long hundredths = std::llround(value * 100);
    if (hundredths < 0) {
        text += '-';
        hundredths = -hundredths;
    }
    char digits[24];
    char* const end = digits + sizeof digits;
    char* at = end;
    *--at = static_cast<char>('0' + hundredths % 10);
    *--at = static_cast<char>('0' + hundredths / 10 % 10);
    *--at = '.';
    for (long long whole = hundredths / 100;; whole /= 10) {
        *--at = static_cast<char>('0' + whole % 10);
        if (whole < 10)
            break;
    }
    text.append(at, end);
}

void appendPoint(std::string& text, pointf point) {
    appendHundredths(text, point.x);
    text += ',';
    appendHundredths(text, point.y);
}

}  // namespace

Route routeOf(Agedge_t* edge) {
    Route route;
    if (ED_spl(edge) == nullptr || ED_spl(edge)->size == 0)
        return route;
    const bezier& spline = ED_spl(edge)->list[0];
    route.points.assign(spline.list, spline.list + spline.size);
    if (spline.sflag != 0)
        route.startTip = spline.sp;
    if (spline.eflag != 0)
        route.endTip = spline.ep;
    return route;
}

Route moved(Route route, pointf offset) {
    for (pointf& point : route.points)
        point = point + offset;
    if (route.startTip)
        route.startTip = *route.startTip + offset;
    if (route.endTip)
        route.endTip = *route.endTip + offset;
    return route;
}

void lineTo(Route& route, pointf to) {
    const pointf from = route.points.back();
    route.points.insert(route.points.end(),
                        {from + (1.0 / 3) * (to - from), from + (2.0 / 3) * (to - from), to});
}

pointf towards(pointf from, pointf to, double distance) {
    const double length = distanceBetween(from, to);
    return length == 0 ? from : from + (distance / length) * (to - from);
}

void extendStraight(Route& route, const std::vector<pointf>& way) {
    for (std::size_t i = 0; i < way.size(); ++i) {
        const pointf corner = way[i];
        if (i + 1 == way.size()) {
            lineTo(route, corner);
            continue;
        }
        const pointf from = route.points.back();
        const pointf next = way[i + 1];
        const double radius = std::min(
            {cornerRadius, distanceBetween(from, corner) / 2, distanceBetween(corner, next) / 2});
        const pointf before = towards(corner, from, radius);
        const pointf after = towards(corner, next, radius);
        lineTo(route, before);
        // The quadratic curve about the corner, as a cubic.
        route.points.insert(route.points.end(), {before + (2.0 / 3) * (corner - before),
                                                 after + (2.0 / 3) * (corner - after), after});
    }
}

std::string pointText(pointf point) {
    std::string text;
    appendPoint(text, point);
    return text;
}

std::string posOf(const Route& route) {
    const Route joined = withStraightRunsJoined(route);
    std::string pos;
    // A point takes some twenty characters.
    pos.reserve(20 * (joined.points.size() + 2));
    for (const auto& [mark, tip] :
         {std::pair("s,", joined.startTip), std::pair("e,", joined.endTip)}) {
        if (!tip)
            continue;
        pos += mark;
        appendPoint(pos, *tip);
        pos += ' ';
    }
    for (const pointf& point : joined.points) {
        appendPoint(pos, point);
        pos += ' ';
    }
    if (!pos.empty())
        pos.pop_back();
    return pos;
}

Route straightRoute(pointf from, pointf to) {
    Route route{{from}, {}, {}};
    lineTo(route, to);
    return route;
}

pointf pointOnCubic(const std::vector<pointf>& p, std::size_t k, double t) {
    const double u = 1 - t;
    return u * u * u * p[k] + 3 * u * u * t * p[k + 1] + 3 * u * t * t * p[k + 2] +
           t * t * t * p[k + 3];
}

std::string bbOf(boxf box) { return pointText(box.LL) + "," + pointText(box.UR); }

}  // namespace composed
