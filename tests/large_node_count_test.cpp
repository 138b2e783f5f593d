// Node counts far larger than the machine can analyse, or than anyone would type on purpose, run
// with no limit set on the program, as a person would run it: a count that cannot be held must
// end the run at once, and a count that can must cost nothing until edges arrive. Each run is
// watched, and killed if its resident memory passes 1 GiB.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "running_program.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const std::string banner =
    "Directed Graphs - Strongly Connnected Components (Solution) \n"
    " How many nodes do you want in your graph(ex: 10)? ";

TEST(LargeNodeCount, ThatCannotBeHeldEndsAtOnceAfterTheNoteLine) {
    RunningProgram program;
    const auto start = Clock::now();
    program.type("2147483647\n");
    const std::string output = program.readUntil("Abort.\n", milliseconds(2000));
    const int status = program.exitStatus();
    const auto elapsed = Clock::now() - start;

    EXPECT_EQ(output, banner +
                          "NOTE: All vertex IDs must be from zero to 2147483646 (inclusive)\n"
                          "Out of memory. Abort.\n");
    EXPECT_EQ(status, 1);
    EXPECT_LT(elapsed, milliseconds(2000));
    EXPECT_LT(program.peakResidentKiB(), 64 * 1024);
}

TEST(LargeNodeCount, OfTwoHundredMillionAsksForTheFirstEdgeAtOnceAndHoldsLittle) {
    RunningProgram program;
    EXPECT_EQ(program.readUntil("? "), banner);
    const auto typed = Clock::now();
    program.type("200000000\n");
    const std::string output = program.readUntil("return): ", milliseconds(1000));
    const auto elapsed = Clock::now() - typed;
    program.watchFor(milliseconds(300));

    EXPECT_EQ(output,
              "NOTE: All vertex IDs must be from zero to 199999999 (inclusive)\n"
              "Enter pairs of ids, or any negative pair of values when done entering pairs\n"
              "\nEnter 2 vertex IDs (an edge pair), each between 0 and 199999999 (separated by a "
              "space, then return): ");
    EXPECT_LT(elapsed, milliseconds(1000));
    EXPECT_LT(program.peakResidentKiB(), 64 * 1024);
}

}  // namespace
