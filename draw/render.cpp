/*
 * Turns names and file endings into formats through one table, and writes a graph in the format
 * chosen. DOT text comes straight from cgraph with no layout; the other formats take a context, a
 * dot layout and a Graphviz renderer, with context and layout released before the call returns.
 */
#include "render.h"

#include <graphviz/gvc.h>

#include <memory>

namespace {

struct FormatName {
    Format format;
    const char* name;
};
// A search by format stops at its first entry, so a second name such as gv serves only for lookup
// by name.
const FormatName formatNames[] = {
    {Format::dot, "dot"}, {Format::dot, "gv"}, {Format::svg, "svg"},
    {Format::png, "png"}, {Format::pdf, "pdf"},
};

const char* nameOf(Format format) {
    for (const FormatName& entry : formatNames)
        if (entry.format == format)
            return entry.name;
    return "dot";
}

struct FreeContext {
    void operator()(GVC_t* context) const { gvFreeContext(context); }
};

// A layout of a graph, released before the graph itself is.
class Layout {
public:
    Layout(GVC_t* context, Agraph_t* graph)
        : context(context), graph(graph), isLaidOut(gvLayout(context, graph, "dot") == 0) {}
    ~Layout() {
        if (isLaidOut)
            gvFreeLayout(context, graph);
    }
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    bool succeeded() const { return isLaidOut; }

private:
    GVC_t* context;
    Agraph_t* graph;
    bool isLaidOut;
};

}  // namespace

std::optional<Format> formatNamed(const std::string& name) {
    for (const FormatName& entry : formatNames)
        if (name == entry.name)
            return entry.format;
    return std::nullopt;
}

std::optional<Format> formatOfFile(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // In out.d/run the last dot, at 3, comes before the slash, at 5, so the file has no ending.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::nullopt;
    return formatNamed(path.substr(dot + 1));
}

bool render(Agraph_t* graph, Format format, std::FILE* out) {
    // The graph as built, which any Graphviz tool can lay out; dot's own output would add the
    // coordinates of one layout.
    if (format == Format::dot)
        return agwrite(graph, out) == 0;
    const std::unique_ptr<GVC_t, FreeContext> context(gvContext());
    // Declared after the context and so destroyed before it, since freeing the layout still needs
    // the context.
    const Layout layout(context.get(), graph);
    return layout.succeeded() && gvRender(context.get(), graph, nameOf(format), out) == 0;
}
