/*
 * One constant table answers the lookups by value and by name and supplies the list of names,
 * while endingOf works on the text alone, so the ending it returns may match no format.
 */
#include "render/formats.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {

const FormatInfo formats[] = {
    {Format::dot, "dot", "gv", nullptr, false, false},
    {Format::svg, "svg", nullptr, "svg", false, true},
    {Format::png, "png", nullptr, "png", true, false},
    {Format::pdf, "pdf", nullptr, "pdf", false, false},
    {Format::html, "html", nullptr, nullptr, false, true},
};

}  // namespace

const FormatInfo& infoOf(Format format) {
    for (const FormatInfo& info : formats)
        if (info.format == format)
            return info;
    return formats[0];
}

std::optional<Format> formatNamed(const std::string& name) {
    // The match is case-sensitive, and the null check must come first, since comparing a string
    // with a null pointer is undefined.
    for (const FormatInfo& info : formats)
        if (name == info.name || (info.otherEnding != nullptr && name == info.otherEnding))
            return info.format;
    return std::nullopt;
}

std::string formatNames() {
    std::string names;
    for (std::size_t i = 0; i < std::size(formats); ++i)
        names += std::string(i == 0                        ? ""
                             : i + 1 == std::size(formats) ? " or "
                                                           : ", ") +
                 formats[i].name;
    return names;
}

std::optional<std::string> endingOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = name.rfind('.');
    // In "out/.profile" both positions are 4, and in "a.d/pipe" the dot at 1 precedes nameStart 4:
    // neither has an ending. "run." yields an empty one.
    if (dot == std::string::npos || dot <= nameStart)
        return std::nullopt;
    std::string ending = name.substr(dot + 1);
    // Taken as unsigned char because tolower is undefined for negative values other than EOF.
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return ending;
}
