#include "render/svg_hover.h"

namespace {

// The edge under the pointer is drawn 3 pt wide in the accent colour of the replay page's focus,
// #0b57d0, with a dot of 3.5 pt at each end; its arrowhead takes the colour too.
constexpr const char* hoverStyle = R"(
<defs><marker id="scc-edge-end" viewBox="-4 -4 8 8" markerWidth="8" markerHeight="8" markerUnits="userSpaceOnUse"><circle r="3.5" fill="#0b57d0"/></marker></defs>
<style>
g.edge:hover > path { stroke: #0b57d0; stroke-width: 3; marker-start: url(#scc-edge-end); marker-end: url(#scc-edge-end); }
g.edge:hover > polygon { fill: #0b57d0; stroke: #0b57d0; }
</style>)";

}  // namespace

void addEdgeHover(std::string& svg) {
    const std::size_t root = svg.find("<svg");
    const std::size_t rootEnd = root == std::string::npos ? root : svg.find('>', root);
    if (rootEnd != std::string::npos)
        svg.insert(rootEnd + 1, hoverStyle);
}
