// Points, directions and boxes in Graphviz's coordinates (y grows upwards), measured as the
// composed layout measures them: along the ranks, and across them.
#pragma once

#include <graphviz/gvc.h>

#include <cmath>

namespace composed {

constexpr double pointsPerInch = 72;

inline pointf operator+(pointf a, pointf b) { return {a.x + b.x, a.y + b.y}; }
inline pointf operator-(pointf a, pointf b) { return {a.x - b.x, a.y - b.y}; }
inline pointf operator*(double k, pointf a) { return {k * a.x, k * a.y}; }
inline double along(pointf p, pointf direction) { return p.x * direction.x + p.y * direction.y; }
inline pointf centreOf(boxf box) { return 0.5 * (box.LL + box.UR); }
inline double distanceBetween(pointf a, pointf b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The direction across the ranks to `rankDirection`, pointing right or up.
pointf acrossOf(pointf rankDirection);
// The direction along the ranks, pointing right or up: what a size measures along them.
pointf alongOf(pointf rankDirection);
// The point at `depth` along the ranks and `offset` across them.
pointf pointAt(double depth, double offset, pointf rankDirection);
// A box's side where edges from other boxes come in (near) and where edges to them leave (far),
// as distances along the ranks.
double nearSideOf(boxf box, pointf rankDirection);
double farSideOf(boxf box, pointf rankDirection);
// The direction, in Graphviz's coordinates (y grows upwards), in which ranks follow each other.
pointf rankDirectionOf(Agraph_t* picture);
// `bounds` grown to hold `point`.
void include(boxf& bounds, pointf point);

}  // namespace composed
