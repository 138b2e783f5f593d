// Which of the user's attribute values a picture may hold, so that a picture that a browser or a
// PDF reader opens runs nothing and reads nothing from outside it.
#pragma once

#include <string>
#include <vector>

#include "render/render.h"

// What Graphviz would make of a user's value in a picture that a browser or a PDF reader opens:
// markup of its own where it copies a value as it stands (fontname, for one), a link that runs a
// script, a reference to a file outside the picture. A link is checked as typed, and so may
// hold none of Graphviz's escapes (\N, \L and the rest), which it expands after the check.
void refuseUnsafeValuesIn(const std::vector<UserAttribute>& attributes, Format format);
// Refuses an SVG that a browser would not parse, naming the options that made it so: the check of
// each value before the layout cannot know all that Graphviz copies as it stands.
void refuseIllFormed(const std::string& svg, const std::vector<UserAttribute>& attributes);
