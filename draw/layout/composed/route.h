// The routes of edges as Graphviz keeps them, made, moved and written as an edge's pos.
#pragma once

#include <graphviz/gvc.h>

#include <optional>
#include <string>
#include <vector>

#include "layout/composed/geometry.h"

namespace composed {

// A spline as Graphviz keeps an edge's: 3n+1 control points, and the tips of its arrows.
struct Route {
    std::vector<pointf> points;
    std::optional<pointf> startTip;
    std::optional<pointf> endTip;
};

// The route a layout gave `edge`, in the coordinates of that layout.
Route routeOf(Agedge_t* edge);
Route moved(Route route, pointf offset);
void lineTo(Route& route, pointf to);
pointf towards(pointf from, pointf to, double distance);
// `route` carried on in straight pieces through each point of `way`, its turns rounded.
void extendStraight(Route& route, const std::vector<pointf>& way);
std::string pointText(pointf point);
std::string posOf(const Route& route);
// A straight edge from `from` to `to`.
Route straightRoute(pointf from, pointf to);
pointf pointOnCubic(const std::vector<pointf>& p, std::size_t k, double t);
// A box as bb writes it: its lower left corner, then its upper right.
std::string bbOf(boxf box);

}  // namespace composed
