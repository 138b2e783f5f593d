// scc-draw: its reading of transcripts, its answers to bad input and bad options, and the SVG it
// renders for random runs of scc, read back with a real XML parser.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "transcript.h"
#include "whole_run.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string caseOutput(const std::string& name) {
    return readFile(std::string(SCC_CASES) + "/" + name + ".out");
}

struct DrawRun {
    int exitStatus = -1;
    std::string output;
    std::string errors;
};

// Runs scc-draw with `arguments`, `input` on its standard input, and its standard output to
// `outputPath` (kept in the result unless it is /dev/full).
DrawRun runDraw(const std::vector<std::string>& arguments, const std::string& input,
                const std::string& outputPath = "") {
    TemporaryFile in, out, errors;
    std::ofstream(in.name(), std::ios::binary) << input;
    const std::string stdoutPath = outputPath.empty() ? out.name() : outputPath;
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv{const_cast<char*>(SCC_DRAW)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        dup2(open(in.name(), O_RDONLY), STDIN_FILENO);
        dup2(open(stdoutPath.c_str(), O_WRONLY | O_TRUNC), STDOUT_FILENO);
        dup2(open(errors.name(), O_WRONLY | O_TRUNC), STDERR_FILENO);
        execv(SCC_DRAW, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    DrawRun run;
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (outputPath.empty())
        run.output = readFile(out.name());
    run.errors = readFile(errors.name());
    return run;
}

// A folder of its own for a test's output files, removed with what is left in it.
class TemporaryFolder {
public:
    TemporaryFolder() { mkdtemp(path); }
    ~TemporaryFolder() {
        for (const std::string& name : entries())
            unlink((std::string(path) + "/" + name).c_str());
        rmdir(path);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    std::string file(const std::string& name) const { return std::string(path) + "/" + name; }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        DIR* const folder = opendir(path);
        for (dirent* entry; folder != nullptr && (entry = readdir(folder)) != nullptr;)
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        if (folder != nullptr)
            closedir(folder);
        return names;
    }

private:
    char path[32] = "/tmp/scc-draw-XXXXXX";
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// The worked run's transcript with its lines changed by `edit`, 1-based line numbers in mind.
std::string editedWorkedRun(const std::function<void(std::vector<std::string>&)>& edit) {
    std::vector<std::string> lines = linesOf(caseOutput("worked_run"));
    edit(lines);
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST(TranscriptReader, TakesTheWholeStoryOfTheWorkedRun) {
    const RecordedRun run = readTranscript(caseOutput("worked_run"));
    EXPECT_EQ(run.vertexCount, 3);
    EXPECT_EQ(run.lists, (std::vector<std::vector<int>>{{1}, {0, 2}, {}}));
    EXPECT_EQ(run.finishOrder, (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(run.searchRoots, (std::vector<int>{2, 0}));
    EXPECT_EQ(run.componentOf, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(run.componentCount, 2);
}

TEST(TranscriptReader, TakesTheLastPrintoutPastRetriesAndRefusals) {
    // Refusals and retry messages continue the lines of the prompts; only the last printout
    // counts, and a run without pairs has every vertex and no edge.
    const RecordedRun refused = readTranscript(caseOutput("refused_pairs"));
    EXPECT_EQ(refused.lists, (std::vector<std::vector<int>>{{1}, {}, {}, {}, {}}));
    const RecordedRun noPairs = readTranscript(caseOutput("no_edges"));
    EXPECT_EQ(noPairs.lists, std::vector<std::vector<int>>(4));
    EXPECT_EQ(noPairs.componentOf, (std::vector<int>{3, 2, 1, 0}));
}

TEST(BadInput, GetsOneLineNamingTheProblemAndLeavesNoPicture) {
    struct Case {
        const char* what;
        std::string input;
        std::string problem;
    };
    const Case cases[] = {
        {"not a transcript", "hello\n",
         "line 1: not a transcript of scc: it does not begin with scc's banner"},
        {"nothing at all", "", "line 1: not a transcript of scc: it does not begin with scc's banner"},
        {"no line with the ids",
         editedWorkedRun([](auto& lines) { lines[1] = " How many nodes do you want in your graph(ex: 10)? "; }),
         "line 2: not a transcript of scc: no line names the valid vertex ids"},
        {"a negative node count", caseOutput("negative_node_count"),
         "line 2: the run was given a negative node count and has no graph"},
        {"cut before the report", editedWorkedRun([](auto& lines) { lines.resize(35); }),
         "line 35: the transcript ends before its component report"},
        {"cut inside the report", editedWorkedRun([](auto& lines) { lines.resize(42); }),
         "line 42: the transcript ends inside the component report"},
        {"a vertex missing from the report",
         editedWorkedRun([](auto& lines) { lines.erase(lines.begin() + 41); }),
         "line 42: expected the component of vertex 1"},
        {"a component number out of range", editedWorkedRun([](auto& lines) { lines[42] = "2 : 5"; }),
         "line 43: component 5 of vertex 2 is outside 0 to 1"},
        {"a count that the report does not fill",
         editedWorkedRun([](auto& lines) { lines[37].replace(15, 1, "3"); }),
         "line 40: component 2 has no vertex"},
        {"a vertex out of range in a trace line",
         editedWorkedRun([](auto& lines) { lines[29] = "dfsSCC() pushing 3 onto stack"; }),
         "line 30: vertex 3 is outside 0 to 2"},
        {"a list that cannot be read", editedWorkedRun([](auto& lines) { lines[19] = "1-> 0, x, "; }),
         "line 20: the adjacency list of vertex 1 cannot be read"},
        {"a second pass that misses a component",
         editedWorkedRun([](auto& lines) { lines.erase(lines.begin() + 34); }),
         "the second pass starts 1 searches for 2 components"},
        {"a first pass that finishes a vertex twice",
         editedWorkedRun([](auto& lines) { lines[30] = "dfsSCC() pushing 1 onto stack"; }),
         "the first pass does not finish every vertex exactly once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        const DrawRun run = runDraw({"-o", folder.file("run.svg")}, c.input);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.errors, "scc-draw: standard input: " + c.problem + "\n");
        EXPECT_EQ(folder.entries(), std::vector<std::string>());
    }
}

TEST(BadCommand, GetsOneLineAndNoPicture) {
    struct Case {
        std::vector<std::string> arguments;
        std::string problem;
    };
    TemporaryFolder folder;
    const Case cases[] = {
        {{"-x"}, "unknown option -x (see scc-draw --help)"},
        {{"--colour"}, "unknown option --colour (see scc-draw --help)"},
        {{"-T", "jpg"}, "unknown format jpg (dot, svg, png or pdf)"},
        {{"-o", folder.file("run.jpg")}, "cannot tell the format from " + folder.file("run.jpg") + "; give -T FORMAT"},
        {{"-o"}, "option -o needs a value"},
        {{"/no/such/transcript"}, "cannot read /no/such/transcript: No such file or directory"},
        {{"-o", "/no/such/folder/run.svg"}, "cannot write /no/such/folder/run.svg: No such file or directory"},
        {{"a.txt", "b.txt"}, "one transcript at a time: a.txt and b.txt"},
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

TEST(BadCommand, AnUnwritableStandardOutputIsAFailure) {
    const DrawRun run = runDraw({"-T", "svg"}, caseOutput("worked_run"), "/dev/full");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.errors, "scc-draw: cannot write to standard output: No space left on device\n");
}

TEST(Command, HelpPrintsTheUsage) {
    const DrawRun run = runDraw({"--help"}, "");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output.compare(0, 16, "usage: scc-draw "), 0) << run.output;
    EXPECT_EQ(run.errors, "");
}

TEST(Command, TakesTheFormatFromTheFileNameAndReplacesAPictureWhole) {
    TemporaryFolder folder;
    const std::string picture = folder.file("run.png");
    std::ofstream(picture) << "an older picture";
    const DrawRun run = runDraw({"-o", picture}, caseOutput("worked_run"));
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(readFile(picture).compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"run.png"});
}

// The elements <g class="..."> of an SVG document, counted by class.
struct SvgGroups {
    int nodes = 0;
    int clusters = 0;
};

void countGroups(xmlNode* element, SvgGroups& groups) {
    for (xmlNode* child = element; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(child->name, BAD_CAST "g")) {
            xmlChar* const kind = xmlGetProp(child, BAD_CAST "class");
            if (kind != nullptr) {
                groups.nodes += xmlStrEqual(kind, BAD_CAST "node");
                groups.clusters += xmlStrEqual(kind, BAD_CAST "cluster");
                xmlFree(kind);
            }
        }
        countGroups(child->children, groups);
    }
}

TEST(Rendering, EveryRandomRunGivesAnSvgWithANodePerVertexAndABoxPerComponent) {
    std::mt19937 rng(20261221);
    for (int round = 0; round < 40; ++round) {
        const int n = std::uniform_int_distribution<int>(0, 50)(rng);
        std::ostringstream input;
        input << n << '\n';
        const int pairs = std::uniform_int_distribution<int>(0, 2 * n + 1)(rng);
        for (int i = 0; i < pairs; ++i)
            input << rng() % (n + 2) << ' ' << rng() % (n + 2) << '\n';
        input << "-1 -1\n";
        SCOPED_TRACE("input:\n" + input.str());
        const ProgramRun scc = runProgram(input.str());
        const Report report = parseOutput(scc.output);

        const DrawRun draw = runDraw({"-T", "svg"}, scc.output);
        ASSERT_EQ(draw.exitStatus, 0) << draw.errors;
        xmlDoc* const svg = xmlReadMemory(draw.output.data(), static_cast<int>(draw.output.size()),
                                          "picture.svg", nullptr, XML_PARSE_NONET);
        ASSERT_NE(svg, nullptr);
        SvgGroups groups;
        countGroups(xmlDocGetRootElement(svg), groups);
        xmlFreeDoc(svg);
        EXPECT_EQ(groups.nodes, n);
        EXPECT_EQ(groups.clusters, report.componentCount);
    }
}

}  // namespace
