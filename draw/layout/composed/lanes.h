// The lanes of the edges between boxes: where several run the same way, along a box's moat or
// along the map's route between two boxes, each runs a few points beside the others.
#pragma once

#include <graphviz/gvc.h>

#include <vector>

#include "layout/composed/map.h"
#include "layout/composed/route.h"

namespace composed {

// An edge between boxes as its two boxes' insides leave it: its boxes, the point on its tail
// box's side where it comes out, and the point on its head box's side where it goes in.
struct CrossingEnds {
    int from;
    int to;
    pointf leave;
    pointf arrive;
};

// Where an edge between boxes runs: from where it leaves its tail box out to the point where its
// own way out starts, a lane beside those of the other edges leaving there; how far out of its
// tail box and before its head box it runs along their moats, along the ranks; its own lane of
// the map's route between its boxes; and the point where its own way into its head box ends.
struct Lane {
    pointf outOfTail;
    double pastTail;
    Route mapRoute;
    double beforeHead;
    pointf intoHead;
};

// The lane of each of `crossings`, in order. Along a route, the edges keep the order across the
// ranks in which they leave their box; edges that meet a box's side at one point fan out from
// it in the order in which they turn out of the moat; in a moat, of the edges that run one way
// along it, the one that starts further back runs further out, so that edges going the same way
// cross no other there where they need not.
std::vector<Lane> lanesOf(const std::vector<CrossingEnds>& crossings, const Map& map,
                          pointf rankDirection);

}  // namespace composed
