// The replay page of a run: one self-contained HTML file that shows the picture of the graph,
// laid out once, and steps through both passes on it in the order the program took them, event by
// event or line by line. The page's markup, script and style are draw/steps.html, steps_*.js and
// steps.css, built in.
#pragma once

#include <string>

#include "transcript.h"

// The page for `run`, around `svg`, the picture of its graph as scc-draw renders it, and
// `passesSvg`, the picture the passes are replayed on where it was drawn apart, or nothing.
std::string stepsPage(const RecordedRun& run, const std::string& svg, const std::string& passesSvg);
