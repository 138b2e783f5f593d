// The replay page of a run: one self-contained HTML file that shows the picture of the graph,
// laid out once, and steps through both passes on it in the order the program took them, event by
// event or line by line. The page's markup, script and style are draw/page/steps.html, the bundle
// of its script modules (steps_model.js, steps_run.js, steps_view.js, steps_controls.js) and
// steps.css, built in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "transcript/transcript.h"

// The page for `run`, around `picture`, the SVG of its graph as scc-draw renders it, and
// `passesPicture`, the SVG the passes are replayed on where it was drawn apart, or nothing. The
// page is written in pieces, so that the pictures, which may be most of it, are never copied:
// it keeps views of them, and its caller keeps them.
class StepsPage {
public:
    StepsPage(const RecordedRun& run, std::string_view picture, std::string_view passesPicture);

    // The page's pieces in order, which hold views of the page itself.
    std::vector<std::string_view> pieces() const;

private:
    std::string_view svg;
    std::string_view passesSvg;
    std::string data;  // the run as the page's script takes it
};
