// Whether bytes are well-formed XML, as a browser or an SVG viewer will parse them: Graphviz
// copies some of a user's values into its SVG as they stand, and an SVG that does not parse is
// an empty picture, or a page whose script never runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Where a document stops being well-formed, and why, in the parser's words.
struct XmlFault {
    long line;
    long column;
    std::size_t byteIndex;
    std::string what;
};

// The first fault in `document`, if it has one.
std::optional<XmlFault> firstXmlFault(std::string_view document);
