// scc-draw's command line: its answers to bad options, its help, and where its output goes.

#include <graphviz/gvc.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/draw_run.h"

namespace {

TEST(BadCommand, GetsOneLineAndNoPicture) {
    struct Case {
        std::vector<std::string> arguments;
        std::string problem;
    };
    TemporaryFolder folder;
    const Case cases[] = {
        {{"-x"}, "unknown option -x (see scc-draw --help)"},
        {{"--colour"}, "unknown option --colour (see scc-draw --help)"},
        {{"-T", "jpg"}, "unknown format jpg (dot, svg, png, pdf or html)"},
        {{"-o", folder.file("run.jpg")},
         "cannot tell the format from " + folder.file("run.jpg") + "; give -T FORMAT"},
        {{"-o"}, "option -o needs a value"},
        {{"--layout-seconds"}, "option --layout-seconds needs a value"},
        {{"--layout-seconds", "0"},
         "--layout-seconds takes a whole number of seconds from 1 to 86400, not 0"},
        {{"--layout-seconds", "2s"},
         "--layout-seconds takes a whole number of seconds from 1 to 86400, not 2s"},
        {{"--layout-seconds=0"},
         "--layout-seconds takes a whole number of seconds from 1 to 86400, not 0"},
        {{"--layout=dot"}, "--layout takes whole or composed, not dot"},
        // Graphviz's engine would replace both layouts, and their bounds with them.
        {{"-Glayout=dot", "--layout=composed"},
         "-Glayout cannot choose Graphviz's engine: the program lays out with its own, whole or "
         "box by box as --layout says"},
        {{"--layout=whole", "-Glayout=nop2"},
         "-Glayout cannot choose Graphviz's engine: the program lays out with its own, whole or "
         "box by box as --layout says"},
        {{"/no/such/transcript"}, "cannot read /no/such/transcript: No such file or directory"},
        {{"-o", "/no/such/folder/run.svg"},
         "cannot write /no/such/folder/run.svg: No such file or directory"},
        {{"a.txt", "b.txt"}, "one transcript at a time: a.txt and b.txt"},
        {{"-Gdpi"}, "option -G needs name=value, as in -Gdpi=300"},
        {{"-N=red"}, "option -N needs name=value, as in -Gdpi=300"},
        {{"--steps", "--map"}, "the steps are replayed on the graph, not on the map of components"},
        {{"--steps", "-T", "svg"},
         "--steps writes an html page, not the format that -T svg asks for"},
        // Graphviz copies some values into the SVG as they stand.
        {{"-T", "svg", "-Nfontname=\"><script>alert(1)</script>"},
         "-Nfontname cannot hold <, >, \" or & in SVG or the page, whose markup would take it for "
         "its own"},
        {{"--steps", "-Glabel=R&D"},
         "-Glabel cannot hold <, >, \" or & in SVG or the page, whose markup would take it for its "
         "own"},
        {{"--steps", "-Nhref=javascript:alert(1)"},
         "-Nhref must be an http, https or mailto address or a relative path in SVG or the page"},
        {{"-T", "svg", "-EheadURL=JavaScript:alert(1)"},
         "-EheadURL must be an http, https or mailto address or a relative path in SVG or the "
         "page"},
        {{"-T", "svg", "-Nhref= javascript:alert(1)"},
         "-Nhref must be an http, https or mailto address or a relative path in SVG or the page"},
        // Graphviz expands its escapes after the check: \L is the label, here a script's link.
        {{"-T", "svg", "-Nlabel=javascript:alert(1)", "-NURL=\\L"},
         "-NURL cannot hold a Graphviz escape such as \\N or \\L in SVG or the page, where it "
         "would "
         "expand into an unchecked link"},
        {{"--steps", "-ElabelURL=x\\E"},
         "-ElabelURL cannot hold a Graphviz escape such as \\N or \\L in SVG or the page, where it "
         "would expand into an unchecked link"},
        {{"-T", "pdf", "-GURL=\\G"},
         "-GURL cannot hold a Graphviz escape such as \\N or \\L in PDF, where it would expand "
         "into "
         "an unchecked link"},
        {{"-T", "pdf", "-Nhref=javascript:alert(1)"},
         "-Nhref must be an http, https or mailto address or a relative path in PDF"},
        // Opened from disk, a path from the root is the reader's own file; two slashes, a host.
        {{"--steps", "-NURL=/etc/passwd"},
         "-NURL must be an http, https or mailto address or a relative path in SVG or the page"},
        {{"-T", "pdf", "-NURL=//evil.example/x"},
         "-NURL must be an http, https or mailto address or a relative path in PDF"},
        // Nothing the picture would read or fetch from outside itself once opened.
        {{"-T", "svg", "-Gstylesheet=http://host/s.css"},
         "-Gstylesheet would make the picture read a file from outside it in SVG or the page"},
        {{"--steps", "-Nimage=http:/host/x.png"},
         "-Nimage would make the picture read a file from outside it in SVG or the page"},
        {{"-T", "svg", "-Nshapefile=/some/file.png"},
         "-Nshapefile would make the picture read a file from outside it in SVG or the page"},
        {{"-T", "svg", "-Gimagepath=/etc"},
         "-Gimagepath would make the picture read a file from outside it in SVG or the page"},
        // Nothing that an XML body cannot hold, nor an id that the page's own parts have.
        {{"-T", "svg", "-Nfontname=a\x01b"},
         "-Nfontname cannot hold control characters or bytes that are not UTF-8 in SVG or the "
         "page, "
         "which would not be well-formed"},
        {{"--steps", "-Ntooltip=\xc0\xaf"},
         "-Ntooltip cannot hold control characters or bytes that are not UTF-8 in SVG or the page, "
         "which would not be well-formed"},
        // A surrogate's three bytes look like UTF-8, but no character is one.
        {{"-T", "svg", "-Ntooltip=a\xed\xa0\x80"},
         "-Ntooltip cannot hold control characters or bytes that are not UTF-8 in SVG or the page, "
         "which would not be well-formed"},
        {{"--steps", "-Gid=run"},
         "-Gid cannot be set on the page, whose script finds its own parts by id"},
        // U+FFFE and U+FFFF are UTF-8 but no XML character: the SVG as Graphviz wrote it is parsed.
        {{"-T", "svg", "-Ntooltip=a\xef\xbf\xbe"},
         "-Ntooltip gave an SVG that is not well-formed XML, which no browser would show (expat: "
         "not well-formed (invalid token)); nothing written"},
        {{"--steps", "-Nlabel=\xef\xbf\xbf"},
         "-Nlabel gave an SVG that is not well-formed XML, which no browser would show (expat: not "
         "well-formed (invalid token)); nothing written"},
        // A canvas with nothing to draw on would be an empty file, and a success.
        {{"-T", "png", "-Gviewport=0,0"},
         "the picture's canvas would be 0 by 0 points, which Graphviz cannot draw; see -Gsize, "
         "-Gpad, -Gmargin and -Gviewport"},
        {{"-T", "svg", "-Gviewport=nan,3"},
         "the picture's canvas would be nan by 3 points, which Graphviz cannot draw; see -Gsize, "
         "-Gpad, -Gmargin and -Gviewport"},
        // Graphviz draws in the device's pixels: points enough can still make no pixel.
        {{"-T", "png", "-Gdpi=0.01"},
         "the picture's canvas would be 0.0878472 by 0.0739409 pixels at 0.01 dpi, which "
         "Graphviz cannot draw; see -Gdpi, -Gsize, -Gpad, -Gmargin and -Gviewport"},
        {{"-T", "svg", "-Gdpi=0.01"},
         "the picture's canvas would be 0.0878472 by 0.0739409 pixels at 0.01 dpi, which "
         "Graphviz cannot draw; see -Gdpi, -Gsize, -Gpad, -Gmargin and -Gviewport"},
        {{"-T", "png", "-Gviewport=1e6,10"},
         "the picture's canvas would be 13888.9 by 0.138889 pixels at 1 dpi, which Graphviz "
         "cannot draw; see -Gdpi, -Gsize, -Gpad, -Gmargin and -Gviewport"},
        {{"-T", "pdf", "-Gdpi=inf"},
         "-Gdpi takes a finite positive number of dots per inch, not inf"},
        {{"--steps", "-Gresolution=0"},
         "-Gresolution takes a finite positive number of dots per inch, not 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        const DrawRun run = runDraw(c.arguments, caseOutput("worked_run"));
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.errors, "scc-draw: " + c.problem + "\n");
        EXPECT_EQ(run.output, "");
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>());
}

TEST(BadCommand, AnUnwritableStandardOutputIsAFailureInEveryFormat) {
    for (const char* format : {"dot", "svg", "png", "pdf"}) {
        SCOPED_TRACE(format);
        DrawSetting toFull;
        toFull.standardOutput = "/dev/full";
        const DrawRun run = runDraw({"-T", format}, caseOutput("worked_run"), toFull);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.errors,
                  "scc-draw: cannot write to standard output: No space left on device\n");
    }
}

TEST(Command, HelpPrintsTheUsageAndVersionOneLine) {
    for (const char* help : {"-h", "--help"}) {
        const DrawRun run = runDraw({help}, "");
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.output.compare(0, 16, "usage: scc-draw "), 0) << run.output;
        EXPECT_EQ(run.errors, "");
    }
    const DrawRun version = runDraw({"--version"}, "");
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.output, "scc-draw " SCC_VERSION "\n");
}

// A long option takes its value as --name=value or as the next argument, alike.
TEST(Command, ALongOptionsValueComesEitherWay) {
    const DrawRun apart = runDraw({"-T", "svg", "--layout", "composed", "--layout-seconds", "30"},
                                  caseOutput("worked_run"));
    const DrawRun joined = runDraw({"-T", "svg", "--layout=composed", "--layout-seconds=30"},
                                   caseOutput("worked_run"));
    EXPECT_EQ(joined.exitStatus, 0) << joined.errors;
    EXPECT_EQ(joined.output, apart.output);
    EXPECT_NE(joined.output,
              runDraw({"-T", "svg", "--layout=whole"}, caseOutput("worked_run")).output);
}

// An ending asks for its format in any case, and -o - is standard output, as POSIX tools take
// it: with --steps the page, otherwise DOT, and no file named "-" is made.
TEST(Command, TheOutputsEndingInAnyCaseAndDashForStandardOutput) {
    TemporaryFolder folder;
    const DrawRun upper = runDraw({"-o", folder.file("run.SVG")}, caseOutput("worked_run"));
    EXPECT_EQ(upper.exitStatus, 0) << upper.errors;
    EXPECT_NE(readFile(folder.file("run.SVG")).find("<svg"), std::string::npos);
    // A dot that starts a name begins no ending: the file gets DOT, as a name without one does.
    const DrawRun hidden = runDraw({"-o", folder.file(".profile")}, caseOutput("worked_run"));
    EXPECT_EQ(hidden.exitStatus, 0) << hidden.errors;
    EXPECT_EQ(readFile(folder.file(".profile")).compare(0, 10, "digraph sc"), 0);

    DrawSetting inFolder;
    inFolder.folder = folder.name();
    const DrawRun dot = runDraw({"-o", "-"}, caseOutput("worked_run"), inFolder);
    EXPECT_EQ(dot.exitStatus, 0) << dot.errors;
    EXPECT_EQ(dot.output.compare(0, 10, "digraph sc"), 0) << dot.output.substr(0, 40);
    const DrawRun page = runDraw({"--steps", "-o", "-"}, caseOutput("worked_run"), inFolder);
    EXPECT_EQ(page.output.compare(0, 15, "<!DOCTYPE html>"), 0) << page.output.substr(0, 40);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{".profile", "run.SVG"}));
}

}  // namespace
