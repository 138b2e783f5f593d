#include "command/layout_plan.h"

#include <chrono>
#include <vector>

#include "command/attribute_policy.h"
#include "command/failure.h"
#include "picture/picture.h"
#include "render/contained.h"
#include "render/output.h"

namespace {

// What a message about a layout too long for dot points to instead, where there is one.
std::string insteadOf(const Options& options) {
    return options.drawMap ? "" : "; --map draws the components instead";
}

// dot lays a picture out at once where that is quick, and box by box past it, unless the user
// chooses; a picture without boxes (the map, or a run without vertices) has nothing to compose.
LayoutPlan planOf(LayoutSize size, const Options& options) {
    const LayoutEffort whole = effortOf(size, LayoutKind::whole);
    const LayoutKind otherwise =
        whole == LayoutEffort::quick ? LayoutKind::whole : LayoutKind::composed;
    const LayoutKind kind =
        size.boxes == 0 ? LayoutKind::whole : options.layout.value_or(otherwise);
    return {kind, kind == LayoutKind::whole ? whole : effortOf(size, kind)};
}

// The longest a layout may take before it is given up: far past what the prediction expects of
// it (a quick one takes seconds, any within the bounds under a minute), unless the user says.
std::chrono::seconds layoutDeadline(LayoutEffort effort, const Options& options) {
    constexpr int quickLayoutSeconds = 60;
    constexpr int slowLayoutSeconds = 300;
    const int otherwise = effort == LayoutEffort::slow ? slowLayoutSeconds : quickLayoutSeconds;
    return std::chrono::seconds(options.layoutSeconds.value_or(otherwise));
}

}  // namespace

LayoutPlan announceLayout(Agraph_t* picture, const Options& options, Format format) {
    if (format == Format::dot)
        return {LayoutKind::whole, LayoutEffort::quick};
    const LayoutSize size = layoutSizeOf(picture);
    std::string what = std::to_string(size.boxes) + " boxes and " +
                       std::to_string(size.nodesAndEdges) + " nodes and edges";
    if (size.cycleEdges > 0)
        what += ", " + std::to_string(size.cycleEdges) + " of them closing cycles inside boxes";
    const LayoutPlan plan = planOf(size, options);
    switch (plan.effort) {
    case LayoutEffort::tooLarge:
        throw Failure("a picture of " + what + " is too large for dot to lay out within a minute" +
                      insteadOf(options));
    case LayoutEffort::slow:
        sayOnStandardError("scc-draw: laying out a picture of " + what +
                           ", which takes dot a while" + insteadOf(options) + "\n");
        break;
    case LayoutEffort::quick: break;
    }
    return plan;
}

std::string rendered(Agraph_t* picture, Format format, const Options& options, LayoutPlan plan) {
    const auto render = [&] {
        std::vector<std::string> notices;
        std::string bytes = ::render(picture, format, plan.kind, options.attributes, notices);
        for (const std::string& notice : notices)
            sayOnStandardError("scc-draw: " + notice + "\n");
        return bytes;
    };
    if (format == Format::dot)
        return render();
    if (plan.kind == LayoutKind::whole && plan.effort == LayoutEffort::slow)
        quickenSlowLayout(picture);
    const std::chrono::seconds deadline = layoutDeadline(plan.effort, options);
    return renderInChild(render, deadline,
                         "the layout took more than " + std::to_string(deadline.count()) + " s" +
                             insteadOf(options));
}

std::string passesPicture(const RecordedRun& model, const Options& options, LayoutPlan plan) {
    if (plan.kind != LayoutKind::whole || plan.effort != LayoutEffort::quick)
        return "";
    const GraphPointer picture = pictureForPasses(model);
    std::string drawn = rendered(picture.get(), Format::svg, options, plan);
    refuseIllFormed(drawn, options.attributes);
    return drawn;
}
