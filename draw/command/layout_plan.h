// How a picture is laid out, whole or box by box, what that is predicted to cost, and the
// rendering of it within the time it is given.
#pragma once

#include <graphviz/cgraph.h>

#include <string>

#include "command/options.h"
#include "layout/layout_budget.h"
#include "render/render.h"
#include "transcript/recorded_run.h"

// How a picture is laid out, and what that is predicted to cost.
struct LayoutPlan {
    LayoutKind kind;
    LayoutEffort effort;
};

// Says before a long layout starts that it will take a while, and refuses one that would not end
// within minutes, or within the machine's memory. Returns the plan of the layout.
LayoutPlan announceLayout(Agraph_t* picture, const Options& options, Format format);
// The picture in `format`, laid out and rendered by Graphviz in a child process, which says
// Graphviz's warnings itself; DOT, which needs no layout, here.
std::string rendered(Agraph_t* picture, Format format, const Options& options, LayoutPlan plan);
// The replay page's picture of the passes, which groups nothing, where dot lays it out quickly;
// past that, the page replays the passes on the grouped picture, and nothing more is laid out.
std::string passesPicture(const RecordedRun& model, const Options& options, LayoutPlan plan);
