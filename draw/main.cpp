// scc-draw: draws a run of scc from its transcript with Graphviz.
//
//   scc < pairs.txt | scc-draw -o run.svg
//   scc-draw --map -T png -o components.png run.txt
//
// The transcript is read into a model of the run, the model is built into a Graphviz graph, and
// the graph is laid out and rendered into memory, then written. Every failure is one line on
// standard error and exit status 1, and leaves the output as it was.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/attribute_policy.h"
#include "command/failure.h"
#include "command/input.h"
#include "command/layout_plan.h"
#include "command/options.h"
#include "page/steps.h"
#include "picture/picture.h"
#include "render/output.h"
#include "render/svg_hover.h"

namespace {

int run(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    if (options.showUsage) {
        std::cout << usage();
        return EXIT_SUCCESS;
    }
    if (options.showVersion) {
        std::cout << "scc-draw " SCC_VERSION "\n";
        return EXIT_SUCCESS;
    }
    const Format format = chosenFormat(options);
    refuseUnsafeValuesIn(options.attributes, format);
    if (format == Format::html && options.drawMap)
        throw Failure("the steps are replayed on the graph, not on the map of components");
    if (options.drawSteps && format != Format::html)
        throw Failure("--steps writes an html page, not the format that " +
                      (options.formatName ? "-T " + *options.formatName : *options.outputPath) +
                      " asks for");
    // Made first, so that an output that cannot be written is refused before a long layout.
    const std::optional<OutputFile> output =
        options.outputPath ? std::optional<OutputFile>(std::in_place, *options.outputPath)
                           : std::nullopt;
    const RecordedRun model = readInput(options.inputPath);
    const bool isPage = format == Format::html;
    const GraphPointer picture = options.drawMap ? mapOfComponents(model)
                                 : isPage        ? pictureForSteps(model)
                                                 : pictureOfGraph(model, options.withKey);
    const LayoutPlan plan = announceLayout(picture.get(), options, format);
    std::string drawn = rendered(picture.get(), isPage ? Format::svg : format, options, plan);
    // A picture on its own shows the edge under the pointer; the page lights its own.
    if (format == Format::svg)
        addEdgeHover(drawn);
    if (infoOf(format).isMarkup)
        refuseIllFormed(drawn, options.attributes);
    // The page holds views of the pictures, and its pieces views of the page.
    const std::string passes = isPage ? passesPicture(model, options, plan) : "";
    const std::optional<StepsPage> page =
        isPage ? std::optional<StepsPage>(std::in_place, model, drawn, passes) : std::nullopt;
    const std::vector<std::string_view> pieces =
        page ? page->pieces() : std::vector<std::string_view>{drawn};
    if (output)
        output->write(pieces);
    else
        writeToStandardOutput(pieces);
    return EXIT_SUCCESS;
}

// Opens the null device on any of the standard descriptors that the caller left closed, so that no
// file this program opens takes its place: a temporary given descriptor 2 would receive the
// program's own notices. Standard input and output get it read-only, so that reading meets an
// end and writing fails, as on the closed descriptor; standard error gets it for writing. scc's
// reserveStandardDescriptors does the same.
bool reserveStandardDescriptors() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
        if (opened != fd)
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything opens a file. Without the null device the standard descriptors cannot be
    // kept apart from the files, and nothing can be said.
    if (!reserveStandardDescriptors())
        return EXIT_FAILURE;
    // Past a file-size limit (ulimit -f) a write then fails with EFBIG, which is said and
    // cleaned up as any failed write is, rather than ending the program with its temporary left.
    (void)std::signal(SIGXFSZ, SIG_IGN);
    try {
        return run(argc, argv);
    } catch (const std::runtime_error& failure) {
        // Failure, OutputError and RenderError alike: one line, said once.
        sayOnStandardError(std::string("scc-draw: ") + failure.what() + "\n");
        return EXIT_FAILURE;
    } catch (const std::bad_alloc&) {
        sayOnStandardError("scc-draw: out of memory\n");
        return EXIT_FAILURE;
    }
}
