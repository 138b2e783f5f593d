// The bounds that the prediction of a layout's cost sets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/draw_run.h"
#include "layout/layout_budget.h"
#include "picture/picture.h"
#include "transcript/transcript.h"

namespace {

// The bounds on a layout, each alone at its boundary, and together; the key counts for nothing.
TEST(LayoutBounds, EachBoundHoldsAloneAtItsBoundary) {
    struct Case {
        LayoutSize size;
        LayoutEffort effort;
        LayoutKind kind = LayoutKind::whole;
    };
    // Whole, a box weighs as much as nine nodes or edges; composed, a tangle costs little.
    const Case cases[] = {
        {{1200, 0}, LayoutEffort::slow},
        {{1201, 0}, LayoutEffort::tooLarge},
        {{0, 16000}, LayoutEffort::slow},
        {{0, 16001}, LayoutEffort::tooLarge},
        {{1000, 7000}, LayoutEffort::slow},
        {{1000, 7001}, LayoutEffort::tooLarge},
        {{0, 0, 0, 120000}, LayoutEffort::slow},
        {{0, 0, 0, 120001}, LayoutEffort::tooLarge},
        {{550, 5000, 0, 20000}, LayoutEffort::quick},
        {{551, 0}, LayoutEffort::slow},
        {{0, 5001}, LayoutEffort::slow},
        {{0, 0, 0, 20001}, LayoutEffort::slow},
        {{9000, 6000, 0, 1000000}, LayoutEffort::quick, LayoutKind::composed},
        {{9001, 0}, LayoutEffort::slow, LayoutKind::composed},
        {{0, 6001}, LayoutEffort::slow, LayoutKind::composed},
        {{20000, 200000}, LayoutEffort::slow, LayoutKind::composed},
        {{20001, 0}, LayoutEffort::tooLarge, LayoutKind::composed},
        {{0, 200001}, LayoutEffort::tooLarge, LayoutKind::composed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(effortOf(c.size, c.kind), c.effort)
            << c.size.boxes << " boxes, " << c.size.nodesAndEdges << " nodes and edges, tangle "
            << c.size.tangle;

    const RecordedRun run = readTranscript(caseOutput("worked_run"));
    const LayoutSize withKey = layoutSizeOf(pictureOfGraph(run, true).get());
    const LayoutSize withoutKey = layoutSizeOf(pictureOfGraph(run, false).get());
    EXPECT_EQ(withKey.boxes, 2);
    EXPECT_EQ(withKey.nodesAndEdges, 3 + 3);
    // Component 1 holds 0 and 1, joined both ways: one pair, as few as join them.
    EXPECT_EQ(withKey.cycleEdges, 0);
    EXPECT_EQ(withKey.tangle, 0);
    // Three vertices joined round a triangle: one pair more than joins them, in a box of three.
    const RecordedRun triangle =
        readTranscript(runProgram("3\n0 1\n1 2\n2 0\n1 0\n-1 -1\n").output);
    const LayoutSize triangleSize = layoutSizeOf(pictureOfGraph(triangle, true).get());
    EXPECT_EQ(triangleSize.cycleEdges, 1);
    EXPECT_EQ(triangleSize.tangle, 3);
    EXPECT_EQ(withoutKey.nodesAndEdges, withKey.nodesAndEdges);
}

}  // namespace
