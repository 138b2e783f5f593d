// One transcript, one picture: the same transcript given to scc-draw as a file, through a pipe a
// byte at a time and through a pipe in random pieces, and run again and again, gives the same
// bytes in every format and in the page, for a run drawn whole and one drawn box by box.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "draw/draw_run.h"

namespace {

// A run of `vertices` vertices and `pairs` pairs drawn from a seeded generator, as a user's
// random test graph would be.
std::string randomTranscript(int vertices, int pairs, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> vertex(0, vertices - 1);
    std::string input = std::to_string(vertices) + "\n";
    for (int p = 0; p < pairs; ++p)
        input += std::to_string(vertex(random)) + " " + std::to_string(vertex(random)) + "\n";
    return runProgram(input + "-1 -1\n").output;
}

// scc-draw with `arguments`, its standard input a pipe fed `transcript` in pieces of 1 to
// `largestPiece` bytes, as a pipeline hands over what its writer has so far.
std::string drawnFedInPieces(const std::vector<std::string>& arguments,
                             const std::string& transcript, std::size_t largestPiece,
                             unsigned seed) {
    TemporaryFile out;
    int input[2];
    if (pipe(input) != 0)
        return "";
    std::vector<std::string> command{SCC_DRAW};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const OpenFile output(out.name(), O_WRONLY | O_TRUNC);
    const pid_t child = launch(command, {input[0], output.fd()}, [] { alarm(60); });
    close(input[0]);
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> piece(1, largestPiece);
    for (std::size_t at = 0; at < transcript.size();) {
        const std::size_t size = std::min(piece(random), transcript.size() - at);
        if (write(input[1], transcript.data() + at, size) != static_cast<ssize_t>(size))
            break;
        at += size;
        // A pause now and then lets the reader find the pipe empty in the middle of a line.
        if (random() % 8 == 0)
            std::this_thread::yield();
    }
    close(input[1]);
    std::signal(SIGPIPE, previous);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return readFile(out.name());
}

struct Drawing {
    const char* what;
    std::vector<std::string> arguments;
};

TEST(OneTranscript, DrawsOnePictureHoweverItArrivesAndHoweverOftenItRuns) {
    const std::vector<Drawing> drawings{
        {"the picture as SVG", {"-T", "svg"}},
        {"the picture as DOT", {"-T", "dot"}},
        {"the picture as PNG", {"-T", "png", "-Gdpi=24"}},
        {"the page", {"--steps"}},
        {"the picture laid out box by box", {"--layout=composed", "-T", "dot"}},
        {"the page laid out box by box", {"--layout=composed", "--steps"}},
    };
    const struct {
        const char* what;
        std::string transcript;
    } runs[]{{"30 vertices", randomTranscript(30, 40, 4)},
             {"120 vertices", randomTranscript(120, 200, 7)}};
    for (const auto& [vertices, transcript] : runs)
        for (const Drawing& drawing : drawings) {
            SCOPED_TRACE(std::string(drawing.what) + " of " + vertices);
            const std::string fromAFile = runDraw(drawing.arguments, transcript).output;
            ASSERT_FALSE(fromAFile.empty());
            EXPECT_TRUE(runDraw(drawing.arguments, transcript).output == fromAFile)
                << "a second run from the file differs";
            EXPECT_TRUE(drawnFedInPieces(drawing.arguments, transcript, 1, 0) == fromAFile)
                << "a byte at a time differs";
            for (unsigned seed = 1; seed <= 3; ++seed)
                EXPECT_TRUE(drawnFedInPieces(drawing.arguments, transcript, 700, seed) == fromAFile)
                    << "pieces from seed " << seed << " differ";
        }
}

// Runs whose work is shared out to processes of their own: the same picture on one processor,
// where it is done in turn, as on all that the machine has, and from one run to the next,
// although a force-directed engine places the nodes of a large box a little apart in their last
// digits from one run to the next. One run has a large box, whose layout and routes are shared
// out; the other has boxes enough that the map is ranked beside their insides.
TEST(OneTranscript, DrawsOnePictureBoxByBoxOnOneProcessorAsOnMany) {
    struct Case {
        const char* what;
        int vertices;
        int pairs;
    };
    for (const Case& run : {Case{"one large box", 1000, 3000}, Case{"2,500 boxes", 2500, 500}}) {
        SCOPED_TRACE(run.what);
        const std::string transcript = randomTranscript(run.vertices, run.pairs, 7);
        const std::vector<std::string> arguments{"--layout=composed", "-T", "svg"};
        const std::string onMany = runDraw(arguments, transcript).output;
        ASSERT_FALSE(onMany.empty());
        for (int again = 2; again <= 4; ++again)
            EXPECT_TRUE(runDraw(arguments, transcript).output == onMany)
                << "run " << again << " differs";
        DrawSetting oneProcessor;
        oneProcessor.onOneProcessor = true;
        EXPECT_TRUE(runDraw(arguments, transcript, oneProcessor).output == onMany)
            << "the run on one processor differs";
    }
}

}  // namespace
