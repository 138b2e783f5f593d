#include "layout/composed/route.h"

#include <algorithm>
#include <charconv>

namespace composed {

namespace {
// The radius, in points, of the turns an edge between boxes takes in a moat.
constexpr double cornerRadius = 6;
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
    // As printf's "%.2f,%.2f" writes it, several times as fast: a large picture's routes hold
    // hundreds of thousands of points.
    char text[64];
    char* const end = text + sizeof text;
    char* at = std::to_chars(text, end, point.x, std::chars_format::fixed, 2).ptr;
    *at++ = ',';
    at = std::to_chars(at, end, point.y, std::chars_format::fixed, 2).ptr;
    return std::string(text, at);
}

std::string posOf(const Route& route) {
    std::string pos;
    if (route.startTip)
        pos += "s," + pointText(*route.startTip) + " ";
    if (route.endTip)
        pos += "e," + pointText(*route.endTip) + " ";
    for (const pointf& point : route.points)
        pos += pointText(point) + " ";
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
