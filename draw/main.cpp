// scc-draw: draws a run of scc from its transcript with Graphviz.
//
//   scc < pairs.txt | scc-draw -o run.svg
//   scc-draw --map -T png -o components.png run.txt
//
// The transcript is read into a model of the run, the model is built into a Graphviz graph, and
// the graph is laid out and written. Every failure is one line on standard error and exit status
// 1, and leaves no output file behind: a picture is written beside its target and renamed into
// place only once it is whole.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "picture.h"
#include "render.h"
#include "transcript.h"

namespace {

const char* const usage =
    "usage: scc-draw [--map] [-T FORMAT] [-o FILE] [TRANSCRIPT]\n"
    "Draws a run of scc from its transcript (its whole standard output), read from TRANSCRIPT\n"
    "or from standard input.\n"
    "  --map       draw the map of components instead of the graph\n"
    "  -T FORMAT   dot, svg, png or pdf; by default the ending of FILE, or dot\n"
    "  -o FILE     write to FILE instead of standard output\n"
    "  --help      print this and exit\n";

// What went wrong, said once, where the run ends.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Options {
    bool drawMap = false;
    std::optional<std::string> formatName;
    std::optional<std::string> outputPath;
    std::optional<std::string> inputPath;
    bool showUsage = false;
};

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto valueOf = [&](const char* option) {
            if (argument.size() > 2)
                return argument.substr(2);
            if (i + 1 == argc)
                throw Failure(std::string("option ") + option + " needs a value");
            return std::string(argv[++i]);
        };
        if (argument == "--help")
            options.showUsage = true;
        else if (argument == "--map")
            options.drawMap = true;
        else if (argument.compare(0, 2, "-T") == 0)
            options.formatName = valueOf("-T");
        else if (argument.compare(0, 2, "-o") == 0)
            options.outputPath = valueOf("-o");
        else if (argument.size() > 1 && argument[0] == '-')
            throw Failure("unknown option " + argument + " (see scc-draw --help)");
        else if (options.inputPath)
            throw Failure("one transcript at a time: " + *options.inputPath + " and " + argument);
        else
            options.inputPath = argument;
    }
    return options;
}

Format chosenFormat(const Options& options) {
    if (options.formatName) {
        const std::optional<Format> format = formatNamed(*options.formatName);
        if (!format)
            throw Failure("unknown format " + *options.formatName + " (dot, svg, png or pdf)");
        return *format;
    }
    if (!options.outputPath)
        return Format::dot;
    const std::optional<Format> format = formatOfFile(*options.outputPath);
    if (!format)
        throw Failure("cannot tell the format from " + *options.outputPath + "; give -T FORMAT");
    return *format;
}

std::string readInput(const std::optional<std::string>& path) {
    if (!path || *path == "-") {
        std::ostringstream text;
        text << std::cin.rdbuf();
        if (std::cin.bad())
            throw Failure("cannot read standard input");
        return text.str();
    }
    std::ifstream file(*path, std::ios::binary);
    if (!file)
        throw Failure("cannot read " + *path + ": " + std::strerror(errno));
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        throw Failure("cannot read " + *path + ": " + std::strerror(errno));
    return text;
}

// Writes the picture to `path` through a temporary file beside it, renamed into place once it
// is complete, so that a failure leaves nothing behind, not even an older picture half replaced.
void writeToFile(Agraph_t* graph, Format format, const std::string& path) {
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        throw Failure("cannot write " + path + ": " + std::strerror(errno));
    const auto discard = [&](const std::string& problem) {
        std::remove(temporary.c_str());
        throw Failure(problem);
    };
    // mkstemp keeps the file to its owner; the picture gets what any new file would.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    std::FILE* const out = fdopen(fd, "wb");
    if (out == nullptr) {
        close(fd);
        discard("cannot write " + path + ": " + std::strerror(errno));
    }
    const bool rendered = render(graph, format, out);
    const bool written = std::fflush(out) == 0 && std::ferror(out) == 0;
    const int writeError = errno;
    if (std::fclose(out) != 0 || !written)
        discard("cannot write " + path + ": " + std::strerror(written ? errno : writeError));
    if (!rendered)
        discard("Graphviz could not draw the picture");
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
        discard("cannot write " + path + ": " + std::strerror(errno));
}

void writeToStandardOutput(Agraph_t* graph, Format format) {
    if (!render(graph, format, stdout))
        throw Failure("Graphviz could not draw the picture");
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        throw Failure(std::string("cannot write to standard output: ") + std::strerror(errno));
}

int run(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    if (options.showUsage) {
        std::cout << usage;
        return EXIT_SUCCESS;
    }
    const Format format = chosenFormat(options);
    const std::string transcript = readInput(options.inputPath);
    RecordedRun model;
    try {
        model = readTranscript(transcript);
    } catch (const TranscriptError& error) {
        throw Failure(options.inputPath.value_or("standard input") + ": " + error.what());
    }
    const GraphPointer picture = options.drawMap ? mapOfComponents(model) : pictureOfGraph(model);
    if (options.outputPath)
        writeToFile(picture.get(), format, *options.outputPath);
    else
        writeToStandardOutput(picture.get(), format);
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const Failure& failure) {
        std::cerr << "scc-draw: " << failure.what() << '\n';
        return EXIT_FAILURE;
    }
}
