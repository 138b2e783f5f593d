// Rendering: bitmaps and their resolution, Graphviz's words, and the XML check of every SVG.

#include <graphviz/gvc.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "draw/draw_run.h"
#include "render/xml_check.h"

namespace {

// A bitmap too large for image tools even at the lowest resolution is refused, with no file: here
// ranks 10,000 inches apart.
TEST(Bitmap, ABitmapTooLargeEvenAtTheLowestResolutionIsRefused) {
    TemporaryFolder folder;
    const DrawRun run =
        runDraw({"-Granksep=10000", "-o", folder.file("run.png")}, caseOutput("worked_run"));
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.errors.rfind("scc-draw: a bitmap of the picture would be ", 0), 0u) << run.errors;
    EXPECT_NE(
        run.errors.find(
            " even at 1 dpi, past 16384; draw it as SVG or PDF, or its components with --map\n"),
        std::string::npos)
        << run.errors;
    EXPECT_EQ(folder.entries(), std::vector<std::string>());
}

// What Graphviz says reaches the user as the program's own line, never as Graphviz's own, and
// once, though the replay page lays out two pictures with the same attributes.
TEST(GraphvizsWords, AreTheProgramsWarningsSaidOnce) {
    for (const char* format : {"svg", "html"}) {
        SCOPED_TRACE(format);
        const DrawRun run = runDraw({"-T", format, "-Ecolor=nosuchcolour", "-Nshape=foo"},
                                    caseOutput("worked_run"));
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.errors,
                  "scc-draw: Graphviz: using box for unknown shape foo\n"
                  "scc-draw: Graphviz: nosuchcolour is not a known color.\n");
    }
}

// A PNG's size, from its IHDR chunk, and its resolution, from its pHYs chunk.
struct PngSize {
    unsigned width = 0;
    unsigned height = 0;
    unsigned pixelsPerMetre = 0;
};

unsigned bigEndian(const std::string& bytes, std::size_t at) {
    unsigned value = 0;
    for (std::size_t i = at; i < at + 4 && i < bytes.size(); ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

PngSize pngSizeOf(const std::string& png) {
    if (png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || png.compare(12, 4, "IHDR") != 0)
        return {};
    const std::size_t physical = png.find("pHYs");
    const unsigned pixelsPerMetre =
        physical == std::string::npos ? 0 : bigEndian(png, physical + 4);
    return {bigEndian(png, 16), bigEndian(png, 20), pixelsPerMetre};
}

// The width of an SVG picture in points, which are 1/72 inch.
double svgWidthInPoints(const std::string& svg) {
    const std::size_t at = svg.find("<svg width=\"");
    return at == std::string::npos ? 0 : std::stod(svg.substr(at + 12));
}

// The size and resolution read back from the file: at 144 dpi a PNG has two pixels per point of
// the picture.
TEST(Bitmap, APngComesAt144DpiOrAsDotsOwnDpiSays) {
    const std::string transcript = caseOutput("worked_run");
    const double points = svgWidthInPoints(runDraw({"-T", "svg", "--no-key"}, transcript).output);
    ASSERT_GT(points, 50);
    const DrawRun standard = runDraw({"-T", "png", "--no-key"}, transcript);
    ASSERT_EQ(standard.exitStatus, 0) << standard.errors;
    EXPECT_NEAR(pngSizeOf(standard.output).width, 2 * points, 3);
    EXPECT_EQ(pngSizeOf(standard.output).pixelsPerMetre, 5669u);
    EXPECT_EQ(standard.errors, "");
    // dot's -G comes after the program's own attributes.
    const DrawRun sharper = runDraw({"-T", "png", "--no-key", "-Gdpi=288"}, transcript);
    EXPECT_NEAR(pngSizeOf(sharper.output).width, 4 * points, 5);
    EXPECT_EQ(pngSizeOf(sharper.output).pixelsPerMetre, 11339u);
    // A canvas of a point by a hundred still holds pixels: 2 by 200 of them.
    const DrawRun narrow = runDraw({"-T", "png", "-Gviewport=1,100"}, transcript);
    ASSERT_EQ(narrow.exitStatus, 0) << narrow.errors;
    EXPECT_EQ(pngSizeOf(narrow.output).width, 2u);
    EXPECT_EQ(pngSizeOf(narrow.output).height, 200u);
}

// A chain of 90 components is a tall, narrow picture: over 16,384 pixels at 144 dpi, with a pad
// of one value, which Graphviz takes for both sides, or without.
TEST(Bitmap, APngPastTheLargestSizeIsDrawnAtALowerResolutionAndSaysSo) {
    std::string input = "90\n";
    for (int v = 1; v < 90; ++v)
        input += std::to_string(v) + " " + std::to_string(v - 1) + "\n";
    const std::string transcript = runProgram(input + "-1 -1\n").output;
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-T", "png"}, {"-T", "png", "-Gpad=5"}}) {
        SCOPED_TRACE(options.back());
        const DrawRun run = runDraw(options, transcript);
        ASSERT_EQ(run.exitStatus, 0) << run.errors;
        const PngSize size = pngSizeOf(run.output);
        EXPECT_LE(size.height, 16384u);
        EXPECT_GT(size.height, 16000u);
        EXPECT_EQ(run.errors.rfind("scc-draw: the picture would be ", 0), 0u) << run.errors;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    }
}

// The check of a picture's XML is told its last piece: an element left open is a fault.
TEST(XmlCheck, FindsAnElementLeftOpenAndPassesAWholeDocument) {
    const std::optional<XmlFault> open = firstXmlFault("<svg>");
    ASSERT_TRUE(open.has_value());
    EXPECT_EQ(open->what, "no element found");
    EXPECT_FALSE(firstXmlFault("<svg><g/></svg>").has_value());
    const std::optional<XmlFault> stray = firstXmlFault("<svg>\n<g></svg>");
    ASSERT_TRUE(stray.has_value());
    EXPECT_EQ(stray->line, 2);
}

// The user's canvas options come after the layout, and the resolution is lowered for the canvas
// they make: each here would be over 40,000 pixels wide at 144 dpi. The lowered resolution is
// the one that fits the canvas that Graphviz then draws, neither less nor more. The pad and the
// margin are on the sides alone, and the run a row, so that the bitmaps stay small.
TEST(Bitmap, TheCanvasOptionsOfABitmapAreWithinItsLargestSize) {
    std::string input = "10\n";
    for (int v = 1; v < 10; ++v)
        input += std::to_string(v - 1) + " " + std::to_string(v) + "\n";
    const std::string transcript = runProgram(input + "-1 -1\n").output;
    const std::vector<std::string> canvasOptions[] = {
        {"-Gsize=200,200!", "-Grankdir=LR"},
        {"-Gpad=150,0"},
        {"-Gmargin=150,0"},
        {"-Gviewport=30000,10"},
    };
    for (const std::vector<std::string>& options : canvasOptions) {
        SCOPED_TRACE(options.front());
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"-T", "png"});
        const DrawRun run = runDraw(arguments, transcript);
        ASSERT_EQ(run.exitStatus, 0) << run.errors;
        long wouldBe = 0, dpi = 0, fitted = 0;
        ASSERT_EQ(std::sscanf(run.errors.c_str(),
                              "scc-draw: the picture would be %ld pixels on its longer side at %ld "
                              "dpi; it is drawn at %ld dpi",
                              &wouldBe, &dpi, &fitted),
                  3)
            << run.errors;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        const PngSize size = pngSizeOf(run.output);
        const double longerSide = std::max(size.width, size.height);
        EXPECT_LE(longerSide, 16384);
        EXPECT_NEAR(longerSide, static_cast<double>(wouldBe) * fitted / dpi, 2);
    }
}

}  // namespace
