// The formats scc-draw writes, and the names and file endings that ask for each.
#pragma once

#include <optional>
#include <string>

enum class Format { dot, svg, png, pdf, html };

// Every format, once: its name for -T, which is also the file ending that asks for it, another
// ending that does, the Graphviz device that renders it (none for DOT, written as built, or for
// the page, which is made around an SVG), whether it is a bitmap, drawn at a resolution, and
// whether it is markup that a browser reads.
struct FormatInfo {
    Format format;
    const char* name;
    const char* otherEnding;
    const char* device;
    bool isBitmap;
    bool isMarkup;
};
const FormatInfo& infoOf(Format format);

// The format a name or file ending such as "svg" or "gv" stands for.
std::optional<Format> formatNamed(const std::string& name);
// The formats' names as a sentence lists them: "dot, svg, png, pdf or html".
std::string formatNames();
// The ending of a file's name, after the last dot of its last part, in lower case (run.svg and
// run.SVG: svg), if it has one: /dev/null, a FIFO named pipe or .profile has none.
std::optional<std::string> endingOf(const std::string& name);
