// The replay page as one file that holds its pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "draw/draw_run.h"

namespace {

// The replay page holds its pictures, whose steps are data: the passes' own, which groups
// nothing, and the grouped one of the report, where dot lays them out quickly; past that, the
// grouped one alone (as a composed layout is). A transcript that cannot be drawn leaves no
// page, as it leaves no picture.
TEST(ReplayPage, HoldsItsPicturesAndIsRefusedAsAPictureIs) {
    TemporaryFolder folder;
    // Graphviz's pictures, beside the small samples of the page's key.
    const auto picturesIn = [](const std::string& html) {
        std::size_t pictures = 0;
        for (std::size_t at = html.find("class=\"graph\""); at != std::string::npos;
             at = html.find("class=\"graph\"", at + 1))
            ++pictures;
        return pictures;
    };
    const DrawRun composed =
        runDraw({"--steps", "--layout=composed", "-o", "-"}, caseOutput("worked_run"));
    EXPECT_EQ(composed.exitStatus, 0) << composed.errors;
    EXPECT_EQ(picturesIn(composed.output), 1u);
    const DrawRun page =
        runDraw({"--steps", "-o", folder.file("run.html")}, caseOutput("worked_run"));
    EXPECT_EQ(page.exitStatus, 0) << page.errors;
    const std::string html = readFile(folder.file("run.html"));
    EXPECT_EQ(html.compare(0, 15, "<!DOCTYPE html>"), 0);
    EXPECT_EQ(picturesIn(html), 2u);
    const std::size_t passes = html.find("class=\"graph\"");
    const std::size_t grouped = html.find("class=\"graph\"", passes + 1);
    EXPECT_EQ(html.substr(passes, grouped - passes).find("cluster"), std::string::npos);
    EXPECT_NE(html.find("class=\"cluster\"", grouped), std::string::npos);
    EXPECT_EQ(html.find("<script src"), std::string::npos);

    const DrawRun refused =
        runDraw({"-o", folder.file("cut.html")}, caseOutput("worked_run").substr(0, 900));
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(std::count(refused.errors.begin(), refused.errors.end(), '\n'), 1) << refused.errors;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"run.html"});
}

}  // namespace
