#include "render/render.h"

#include <graphviz/gvc.h>

#include "layout/composed/composed_layout.h"
#include "picture/picture_parts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>

namespace {

// A PNG is drawn at twice the screen's resolution, so that its small text can be read on a
// screen of today and printed.
const char* const defaultBitmapDpi = "144";

// What Graphviz says while it works, collected rather than written to standard error.
std::string graphvizSaid;

int collectGraphvizMessage(char* message) {
    graphvizSaid += message;
    return 0;
}

// Graphviz's words, one line each, without its own "Error: " or "Warning: ".
std::vector<std::string> linesOfGraphvizSaid() {
    std::vector<std::string> lines;
    for (std::string& line : nonEmptyLinesOf(graphvizSaid)) {
        for (const char* prefix : {"Error: ", "Warning: "})
            if (line.compare(0, std::char_traits<char>::length(prefix), prefix) == 0)
                line.erase(0, std::char_traits<char>::length(prefix));
        if (!line.empty())
            lines.push_back(line);
    }
    graphvizSaid.clear();
    return lines;
}

[[noreturn]] void failRendering(const std::string& what) {
    std::vector<std::string> said = linesOfGraphvizSaid();
    throw RenderError("Graphviz could not " + what + (said.empty() ? "" : ": " + said.front()));
}

// The engine that lays the picture out: dot, or, where a composed layout has placed everything
// itself, Graphviz's nop2, which takes the places as they stand.
const char* engineFor(GVC_t* context, Agraph_t* graph, LayoutKind kind,
                      std::vector<std::string>& notices) {
    if (kind == LayoutKind::whole)
        return "dot";
    if (!composeLayout(context, graph, notices))
        failRendering("lay the picture's parts out");
    return "nop2";
}

struct RenderedData {
    void operator()(char* data) const { gvFreeRenderData(data); }
};

std::string dotText(Agraph_t* graph) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* const memory = open_memstream(&text, &size);
    if (memory == nullptr)
        throw std::bad_alloc();
    // The stream's text is whole only once it is closed.
    const bool written = agwrite(graph, memory) == 0;
    const bool closed = std::fclose(memory) == 0;
    const std::unique_ptr<char, decltype(&std::free)> owned(text, &std::free);
    if (!written || !closed)
        failRendering("write the graph");
    return std::string(text, size);
}

// The CRC-32 that closes a PNG chunk, over its type and data.
std::uint32_t pngChunkCrc(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
    }
    return crc ^ 0xFFFFFFFFU;
}

std::string bigEndian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

// The PNG with its resolution recorded (a pHYs chunk after the header), so that it prints at
// the size it was drawn for: cairo records none, and viewers then take 72 or 96 dpi.
std::string withResolution(std::string png, double dpi) {
    constexpr std::size_t headerEnd = 8 + 4 + 4 + 13 + 4;  // signature, then IHDR whole
    if (png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || png.size() < headerEnd ||
        png.find("pHYs") != std::string::npos)
        return png;
    const std::string pixelsPerMetre =
        bigEndian(static_cast<std::uint32_t>(std::lround(dpi / 0.0254)));
    const std::string chunk = "pHYs" + pixelsPerMetre + pixelsPerMetre + '\1';
    png.insert(headerEnd, bigEndian(9) + chunk + bigEndian(pngChunkCrc(chunk)));
    return png;
}

// Reads "x,y" into `pair` as Graphviz's sscanf of "%lf,%lf" does: each number read is set, the
// second only after a comma. Returns how many were read.
int readPair(const char* text, pointf& pair) {
    char* end = nullptr;
    const double x = std::strtod(text, &end);
    if (end == text)
        return 0;
    pair.x = x;
    if (*end != ',')
        return 1;
    const char* const second = end + 1;
    const double y = std::strtod(second, &end);
    if (end == second)
        return 1;
    pair.y = y;
    return 2;
}

// A pair of numbers in inches, "x,y" or one for both, as pad and margin take it, in points.
std::optional<pointf> inchesPairOf(Agraph_t* graph, const char* name) {
    const char* const text = agget(graph, const_cast<char*>(name));
    pointf inches{0, 0};
    const int read = text == nullptr ? 0 : readPair(text, inches);
    if (read == 0)
        return std::nullopt;
    constexpr double pointsPerInch = 72;
    return pointf{inches.x * pointsPerInch, (read == 1 ? inches.x : inches.y) * pointsPerInch};
}

// The canvas that Graphviz's renderer draws on, in points, as it works it out after the layout:
// the layout's box and its pad, scaled down to `size` (or up to it, where it ends in !),
// or the width and height that `viewport` gives, and then the margin around it all.
pointf canvasOf(Agraph_t* graph) {
    constexpr double defaultPad = 4;
    const pointf pad = inchesPairOf(graph, "pad").value_or(pointf{defaultPad, defaultPad});
    const boxf box = GD_bb(graph);
    pointf canvas{box.UR.x - box.LL.x + 2 * pad.x, box.UR.y - box.LL.y + 2 * pad.y};
    const pointf size = GD_drawing(graph)->size;
    if (size.x > 0.001 && size.y > 0.001) {
        const bool isTooLarge = size.x < canvas.x || size.y < canvas.y;
        const bool isToFill = GD_drawing(graph)->filled && size.x > canvas.x && size.y > canvas.y;
        const double zoom = std::min(size.x / canvas.x, size.y / canvas.y);
        if (isTooLarge || isToFill)
            canvas = {canvas.x * zoom, canvas.y * zoom};
    }
    const char* const viewport = agget(graph, const_cast<char*>("viewport"));
    if (viewport != nullptr)
        readPair(viewport, canvas);
    const pointf margin = inchesPairOf(graph, "margin").value_or(pointf{0, 0});
    return {canvas.x + 2 * margin.x, canvas.y + 2 * margin.y};
}

// Refuses a canvas of `sides` in `unit` that has less than one of them on a side, or no number for
// one: Graphviz would write an empty or broken file and say nothing. `see` names what sets it.
void refuseUndrawable(pointf sides, const std::string& unit, const char* see) {
    const auto isDrawable = [](double side) { return std::isfinite(side) && side >= 1; };
    if (isDrawable(sides.x) && isDrawable(sides.y))
        return;
    std::ostringstream what;
    what << "the picture's canvas would be " << sides.x << " by " << sides.y << " " << unit
         << ", which Graphviz cannot draw; see " << see;
    throw RenderError(what.str());
}

// Refuses a canvas that a user's size, pad, margin or viewport left without a point to draw on.
void refuseEmpty(pointf canvas) {
    refuseUndrawable(canvas, "points", "-Gsize, -Gpad, -Gmargin and -Gviewport");
}

// Refuses a resolution the user set (-Gdpi, -Gresolution) that is not a finite positive number:
// Graphviz takes any other for its default, or draws with it nothing, or a size of no number.
void refuseUndrawableResolution(Agraph_t* graph) {
    for (const char* name : {"dpi", "resolution"}) {
        const char* const value = agget(graph, const_cast<char*>(name));
        if (value == nullptr || *value == '\0')
            continue;
        char* end = nullptr;
        const double dpi = std::strtod(value, &end);
        if (end != value && *end == '\0' && std::isfinite(dpi) && dpi > 0)
            continue;
        throw RenderError(std::string("-G") + name +
                          " takes a finite positive number of dots per inch, not " + value);
    }
}

// Refuses a canvas that its resolution leaves without a pixel to draw on a side: Graphviz draws
// in the device's pixels, so that a canvas of points can still come out 0 pixels wide.
void refuseNoPixels(pointf canvas, double dpi) {
    constexpr double pointsPerInch = 72;
    const double pixelsPerPoint = (dpi > 0 ? dpi : pointsPerInch) / pointsPerInch;
    std::ostringstream unit;
    unit << "pixels at " << dpi << " dpi";
    refuseUndrawable({canvas.x * pixelsPerPoint, canvas.y * pixelsPerPoint}, unit.str(),
                     "-Gdpi, -Gsize, -Gpad, -Gmargin and -Gviewport");
}

// Lowers the resolution of a laid-out bitmap whose canvas would pass maxBitmapPixels on a side;
// refuses one that would pass it even at the lowest.
void fitBitmap(Agraph_t* graph, pointf canvas, std::vector<std::string>& notices) {
    const double largestPoints = std::max(canvas.x, canvas.y);
    double& dpi = GD_drawing(graph)->dpi;
    if (dpi <= 0)
        dpi = 96;
    const double largestPixels = largestPoints * dpi / 72;
    if (largestPixels <= maxBitmapPixels)
        return;
    const double lowestPixels = largestPoints * lowestBitmapDpi / 72;
    if (lowestPixels > maxBitmapPixels)
        throw RenderError(
            "a bitmap of the picture would be " + std::to_string(std::lround(lowestPixels)) +
            " pixels on its longer side even at " + std::to_string(std::lround(lowestBitmapDpi)) +
            " dpi, past " + std::to_string(std::lround(maxBitmapPixels)) +
            "; draw it as SVG or PDF, or its components with --map");
    const double fitted =
        std::max(lowestBitmapDpi, std::floor(maxBitmapPixels * 72 / largestPoints));
    notices.push_back("the picture would be " + std::to_string(std::lround(largestPixels)) +
                      " pixels on its longer side at " + std::to_string(std::lround(dpi)) +
                      " dpi; it is drawn at " + std::to_string(std::lround(fitted)) +
                      " dpi to stay within " + std::to_string(std::lround(maxBitmapPixels)));
    dpi = fitted;
}

// The user's attribute set on the graph, or on every vertex or every edge, over the program's
// own values: a default alone would lose to them.
void applyOverAll(Agraph_t* graph, const UserAttribute& attribute) {
    char* const name = const_cast<char*>(attribute.name.c_str());
    char* const value = const_cast<char*>(attribute.value.c_str());
    char* const noDefault = const_cast<char*>("");
    if (attribute.kind == AGRAPH) {
        agsafeset(graph, name, value, noDefault);
        return;
    }
    for (Agnode_t* node = agfstnode(graph); node != nullptr; node = agnxtnode(graph, node)) {
        if (isProgramsNote(node))
            continue;
        if (attribute.kind == AGNODE)
            agsafeset(node, name, value, noDefault);
        if (attribute.kind == AGEDGE)
            for (Agedge_t* edge = agfstout(graph, node); edge != nullptr;
                 edge = agnxtout(graph, edge))
                agsafeset(edge, name, value, noDefault);
    }
}

}  // namespace

std::vector<std::string> nonEmptyLinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string render(Agraph_t* graph, Format format, LayoutKind layout,
                   const std::vector<UserAttribute>& attributes,
                   std::vector<std::string>& notices) {
    agseterrf(collectGraphvizMessage);
    const FormatInfo& info = infoOf(format);
    if (info.isBitmap)
        agsafeset(graph, const_cast<char*>("dpi"), const_cast<char*>(defaultBitmapDpi),
                  const_cast<char*>(""));
    for (const UserAttribute& attribute : attributes)
        applyOverAll(graph, attribute);
    // The graph as built, which any Graphviz tool can lay out; dot's own output would add the
    // coordinates of one layout.
    if (format == Format::dot)
        return dotText(graph);
    refuseUndrawableResolution(graph);

    // The process ends once its picture is sent (renderInChild), and the kernel takes its memory
    // back at once: the layout and Graphviz's context are left to that end, as freeing the
    // layout of 10,000 vertices took a sixth of a second (docs/layout-times.md).
    GVC_t* const context = gvContext();
    if (gvLayout(context, graph, engineFor(context, graph, layout, notices)) != 0)
        failRendering("lay the picture out");
    const pointf canvas = canvasOf(graph);
    refuseEmpty(canvas);
    if (info.isBitmap)
        fitBitmap(graph, canvas, notices);
    refuseNoPixels(canvas, GD_drawing(graph)->dpi);
    char* data = nullptr;
    unsigned int size = 0;
    const int status = gvRenderData(context, graph, info.device, &data, &size);
    const std::unique_ptr<char, RenderedData> owned(data);
    if (status != 0 || data == nullptr)
        failRendering("draw the picture");
    for (std::string& said : linesOfGraphvizSaid())
        notices.push_back("Graphviz: " + said);
    if (info.isBitmap)
        return withResolution(std::string(data, size), GD_drawing(graph)->dpi);
    return std::string(data, size);
}
