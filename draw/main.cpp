// scc-draw: draws a run of scc from its transcript with Graphviz.
//
//   scc < pairs.txt | scc-draw -o run.svg
//   scc-draw --map -T png -o components.png run.txt
//
// The transcript is read into a model of the run, the model is built into a Graphviz graph, and
// the graph is laid out and rendered into memory, then written. Every failure is one line on
// standard error and exit status 1, and leaves the output as it was.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "contained.h"
#include "layout_budget.h"
#include "output.h"
#include "picture.h"
#include "render.h"
#include "steps.h"
#include "transcript.h"
#include "xml_check.h"

namespace {

std::string usage() {
    return "usage: scc-draw [--map | --steps] [--no-key] [-T FORMAT] [-o FILE] [-Gname=value]...\n"
           "                [--layout=whole|composed] [--layout-seconds N] [TRANSCRIPT]\n"
           "Draws a run of scc from its transcript (its whole standard output), read from\n"
           "TRANSCRIPT or from standard input.\n"
           "  --map          draw the map of components instead of the graph\n"
           "  --steps        write a page that replays both passes on the graph (as -T html)\n"
           "  --no-key       leave out the key that says what the picture's marks mean\n"
           "  -T FORMAT      " +
           formatNames() +
           "; by default the ending of FILE, or dot\n"
           "  -o FILE        write to FILE instead of standard output (- for standard output)\n"
           "  --layout=whole|composed\n"
           "                 lay the picture out by dot at once, or box by box and then the\n"
           "                 map of the boxes (by default whole where that is quick)\n"
           "  --layout-seconds N\n"
           "                 give the layout N seconds at the most (60, or 300 for one\n"
           "                 predicted slow)\n"
           "  -Gname=value   a graph attribute, as dot(1) takes it; -N for nodes, -E for edges\n"
           "  -h, --help     print this and exit\n"
           "  --version      print the version and exit\n";
}

// What went wrong, said once, where the run ends.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Options {
    bool drawMap = false;
    bool drawSteps = false;
    bool withKey = true;
    std::optional<std::string> formatName;
    std::optional<std::string> outputPath;
    std::optional<std::string> inputPath;
    std::vector<UserAttribute> attributes;
    std::optional<LayoutKind> layout;
    std::optional<int> layoutSeconds;
    bool showUsage = false;
    bool showVersion = false;
};

// The letter of each attribute option, and what it sets.
struct AttributeOption {
    char letter;
    int kind;
};
const AttributeOption attributeOptions[] = {{'G', AGRAPH}, {'N', AGNODE}, {'E', AGEDGE}};

// What -G, -N or -E at the start of `argument` sets, if it starts with one.
std::optional<int> attributeKindOf(const std::string& argument) {
    if (argument.size() < 2 || argument[0] != '-')
        return std::nullopt;
    for (const AttributeOption& option : attributeOptions)
        if (option.letter == argument[1])
            return option.kind;
    return std::nullopt;
}

// An attribute as the user wrote it: -Nname.
std::string optionOf(const UserAttribute& attribute) {
    for (const AttributeOption& option : attributeOptions)
        if (option.kind == attribute.kind)
            return std::string("-") + option.letter + attribute.name;
    return attribute.name;
}

// -Gname=value, -Nname=value or -Ename=value, setting `kind`.
UserAttribute attributeOption(const std::string& argument, int kind) {
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos || equals == 2)
        throw Failure("option " + argument.substr(0, 2) + " needs name=value, as in -Gdpi=300");
    UserAttribute attribute{kind, argument.substr(2, equals - 2), argument.substr(equals + 1)};
    // Graphviz would take it over every layout of the program's own, with none of their bounds.
    if (kind == AGRAPH && attribute.name == "layout")
        throw Failure(
            "-Glayout cannot choose Graphviz's engine: the program lays out with its "
            "own, whole or box by box as --layout says");
    return attribute;
}

// The file -o names; "-" names standard output, as POSIX tools take it.
std::optional<std::string> standardOutputOr(const std::string& path) {
    return path == "-" ? std::nullopt : std::optional<std::string>(path);
}

// A number of seconds as --layout-seconds takes it: a whole number from 1 to a day.
int positiveSeconds(const std::string& text) {
    constexpr int day = 24 * 60 * 60;
    int seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || seconds < 1 || seconds > day)
        throw Failure("--layout-seconds takes a whole number of seconds from 1 to " +
                      std::to_string(day) + ", not " + text);
    return seconds;
}

// A layout as --layout names it.
LayoutKind layoutNamed(const std::string& name) {
    if (name == "whole")
        return LayoutKind::whole;
    if (name == "composed")
        return LayoutKind::composed;
    throw Failure("--layout takes whole or composed, not " + name);
}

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
        // A long option's value, as --name=value or as the next argument.
        const auto longValueOf = [&](const std::string& name) -> std::optional<std::string> {
            if (argument.compare(0, name.size() + 1, name + "=") == 0)
                return argument.substr(name.size() + 1);
            if (argument != name)
                return std::nullopt;
            if (i + 1 == argc)
                throw Failure("option " + name + " needs a value");
            return std::string(argv[++i]);
        };
        if (argument == "--help" || argument == "-h")
            options.showUsage = true;
        else if (argument == "--version")
            options.showVersion = true;
        else if (argument == "--map")
            options.drawMap = true;
        else if (argument == "--steps")
            options.drawSteps = true;
        else if (argument == "--no-key")
            options.withKey = false;
        else if (const std::optional<std::string> layout = longValueOf("--layout"))
            options.layout = layoutNamed(*layout);
        else if (const std::optional<std::string> seconds = longValueOf("--layout-seconds"))
            options.layoutSeconds = positiveSeconds(*seconds);
        else if (argument.compare(0, 2, "-T") == 0)
            options.formatName = valueOf("-T");
        else if (argument.compare(0, 2, "-o") == 0)
            options.outputPath = standardOutputOr(valueOf("-o"));
        else if (const std::optional<int> kind = attributeKindOf(argument))
            options.attributes.push_back(attributeOption(argument, *kind));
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
            throw Failure("unknown format " + *options.formatName + " (" + formatNames() + ")");
        return *format;
    }
    // As on standard output, where no name asks for a format; a device or a FIFO is no other.
    const Format otherwise = options.drawSteps ? Format::html : Format::dot;
    const std::optional<std::string> ending =
        options.outputPath ? endingOf(*options.outputPath) : std::nullopt;
    if (!ending)
        return otherwise;
    const std::optional<Format> format = formatNamed(*ending);
    if (!format && !options.drawSteps)
        throw Failure("cannot tell the format from " + *options.outputPath + "; give -T FORMAT");
    return format.value_or(otherwise);
}

// Whether an attribute names a link: URL and href, and their kinds for an edge's head, tail and
// labels (headURL, labelhref and so on).
bool isLink(const std::string& name) {
    const auto endsWith = [&](const std::string& ending) {
        return name.size() >= ending.size() &&
               name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
    };
    return endsWith("URL") || endsWith("href");
}

// A link a reader can follow without running anything: a web or mail address, or a path
// relative to the picture, which has no scheme before its first /, ? or #. A path from the root
// is not relative: opened from disk it names the reader's own files (/etc/passwd), and one from
// two slashes another host (//host/x).
bool isHarmlessLink(const std::string& link) {
    if (link.compare(0, 1, "/") == 0)
        return false;
    const std::size_t end = link.find_first_of(":/?#");
    if (end == std::string::npos || link[end] != ':')
        return true;
    std::string scheme = link.substr(0, end);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

// The length of the UTF-8 sequence that `lead` begins, and the range its second byte must lie
// in, which leaves out overlong forms, surrogates and code points past U+10FFFF; length 0 for a
// byte that begins none.
struct Utf8Lead {
    std::size_t length;
    int lowestSecond;
    int highestSecond;
};
Utf8Lead utf8Lead(unsigned char lead) {
    if (lead < 0x80)
        return {1, 0, 0};
    if (lead >= 0xc2 && lead <= 0xdf)
        return {2, 0x80, 0xbf};
    if (lead >= 0xe0 && lead <= 0xef)
        return {3, lead == 0xe0 ? 0xa0 : 0x80, lead == 0xed ? 0x9f : 0xbf};
    if (lead >= 0xf0 && lead <= 0xf4)
        return {4, lead == 0xf0 ? 0x90 : 0x80, lead == 0xf4 ? 0x8f : 0xbf};
    return {0, 0, 0};
}

// Whether `text` is UTF-8 without control characters: what an XML body can hold as it stands.
bool isPrintableUtf8(const std::string& text) {
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Lead lead = utf8Lead(byteAt(i));
        const bool isControl = byteAt(i) < 0x20 || byteAt(i) == 0x7f;
        if (lead.length == 0 || i + lead.length > text.size() || isControl)
            return false;
        const int second = lead.length > 1 ? byteAt(i + 1) : 0;
        if (lead.length > 1 && (second < lead.lowestSecond || second > lead.highestSecond))
            return false;
        for (std::size_t k = 2; k < lead.length; ++k)
            if ((byteAt(i + k) & 0xc0) != 0x80)
                return false;
        i += lead.length;
    }
    return true;
}

// The attributes whose files or addresses a picture in SVG, or the page, would read or fetch
// when it is opened, so that it would no longer stand alone.
bool isOutsideReference(const std::string& name) {
    return name == "image" || name == "shapefile" || name == "imagepath" || name == "stylesheet";
}

// What Graphviz would make of a user's value in a picture that a browser or a PDF reader opens:
// markup of its own where it copies a value as it stands (fontname, for one), a link that runs a
// script, a reference to a file outside the picture. A link is checked as typed, and so may
// hold none of Graphviz's escapes (\N, \L and the rest), which it expands after the check.
void refuseUnsafeValuesIn(const std::vector<UserAttribute>& attributes, Format format) {
    const bool isMarkup = infoOf(format).isMarkup;
    if (!isMarkup && format != Format::pdf)
        return;
    const std::string where = isMarkup ? " in SVG or the page" : " in PDF";
    for (const UserAttribute& attribute : attributes) {
        if (isLink(attribute.name) && attribute.value.find('\\') != std::string::npos)
            throw Failure(optionOf(attribute) + " cannot hold a Graphviz escape such as \\N or " +
                          "\\L" + where + ", where it would expand into an unchecked link");
        if (isLink(attribute.name) && !isHarmlessLink(attribute.value))
            throw Failure(optionOf(attribute) +
                          " must be an http, https or mailto address or a relative path" + where);
        if (!isMarkup)
            continue;
        if (attribute.value.find_first_of("<>\"&") != std::string::npos)
            throw Failure(optionOf(attribute) +
                          " cannot hold <, >, \" or & in SVG or the page, whose "
                          "markup would take it for its own");
        if (!isPrintableUtf8(attribute.value))
            throw Failure(optionOf(attribute) +
                          " cannot hold control characters or bytes that are not UTF-8 in SVG or "
                          "the page, which would not be well-formed");
        if (isOutsideReference(attribute.name))
            throw Failure(optionOf(attribute) +
                          " would make the picture read a file from outside it in SVG or the page");
        if (attribute.name == "id" && format == Format::html)
            throw Failure(optionOf(attribute) +
                          " cannot be set on the page, whose script finds its own parts by id");
    }
}

// The options of `attributes` whose values hold the character at `at` in `svg`, where it stopped
// being well-formed: the ones Graphviz must have copied it from.
std::vector<std::string> optionsHolding(const std::string& svg, std::size_t at,
                                        const std::vector<UserAttribute>& attributes) {
    const std::size_t length =
        at < svg.size() ? std::max<std::size_t>(1, utf8Lead(svg[at]).length) : 0;
    const std::string character = svg.substr(std::min(at, svg.size()), length);
    std::vector<std::string> holding;
    for (const UserAttribute& attribute : attributes)
        if (!character.empty() && attribute.value.find(character) != std::string::npos)
            holding.push_back(optionOf(attribute));
    return holding;
}

// Refuses an SVG that a browser would not parse, naming the options that made it so: the check of
// each value before the layout cannot know all that Graphviz copies as it stands.
void refuseIllFormed(const std::string& svg, const std::vector<UserAttribute>& attributes) {
    const std::optional<XmlFault> fault = firstXmlFault(svg);
    if (!fault)
        return;
    std::string options;
    for (const std::string& option : optionsHolding(svg, fault->byteIndex, attributes))
        options += (options.empty() ? "" : " and ") + option;
    const std::string who = options.empty() ? "Graphviz wrote" : options + " gave";
    const std::string parserSaid = " (expat: " + fault->what + "); nothing written";
    throw Failure(who + " an SVG that is not well-formed XML, which no browser would show" +
                  parserSaid);
}

// A transcript's bytes as they arrive, from a file or standard input. A read that fails is the
// program's own error, never taken for the end of the transcript.
class InputBuffer : public std::streambuf {
public:
    // Reads `fd`, which it closes when it goes unless it is standard input.
    InputBuffer(int descriptor, std::string named) : fd(descriptor), name(std::move(named)) {}
    ~InputBuffer() override {
        if (fd != STDIN_FILENO)
            close(fd);
    }
    InputBuffer(const InputBuffer&) = delete;
    InputBuffer& operator=(const InputBuffer&) = delete;

protected:
    // A pause on a descriptor left non-blocking is waited out, never taken for the end.
    int_type underflow() override {
        ssize_t size = 0;
        do
            size = read(fd, buffer, sizeof buffer);
        while (size < 0 && (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) &&
                                               waitUntilReady(fd, POLLIN))));
        if (size < 0)
            throw Failure("cannot read " + name + ": " + std::strerror(errno));
        if (size == 0)
            return traits_type::eof();
        setg(buffer, buffer, buffer + size);
        return traits_type::to_int_type(*gptr());
    }

private:
    int fd;
    std::string name;
    char buffer[1 << 16];
};

RecordedRun readInput(const std::optional<std::string>& path) {
    const bool isStandardInput = !path || *path == "-";
    const std::string name = isStandardInput ? "standard input" : *path;
    const int fd = isStandardInput ? STDIN_FILENO : open(path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw Failure("cannot read " + name + ": " + std::strerror(errno));
    InputBuffer buffer(fd, name);
    std::istream input(&buffer);
    try {
        return readTranscript(input);
    } catch (const TranscriptError& error) {
        throw Failure(name + ": " + error.what());
    }
}

// What a message about a layout too long for dot points to instead, where there is one.
std::string insteadOf(const Options& options) {
    return options.drawMap ? "" : "; --map draws the components instead";
}

// How a picture is laid out, and what that is predicted to cost.
struct LayoutPlan {
    LayoutKind kind;
    LayoutEffort effort;
};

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

// Says before a long layout starts that it will take a while, and refuses one that would not end
// within minutes, or within the machine's memory. Returns the plan of the layout.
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

// The longest a layout may take before it is given up: far past what the prediction expects of
// it (a quick one takes seconds, any within the bounds under a minute), unless the user says.
std::chrono::seconds layoutDeadline(LayoutEffort effort, const Options& options) {
    constexpr int quickLayoutSeconds = 60;
    constexpr int slowLayoutSeconds = 300;
    const int otherwise = effort == LayoutEffort::slow ? slowLayoutSeconds : quickLayoutSeconds;
    return std::chrono::seconds(options.layoutSeconds.value_or(otherwise));
}

// The picture in `format`, laid out and rendered by Graphviz in a child process, which says
// Graphviz's warnings itself; DOT, which needs no layout, here.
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

// The replay page's picture of the passes, which groups nothing, where dot lays it out quickly;
// past that, the page replays the passes on the grouped picture, and nothing more is laid out.
std::string passesPicture(const RecordedRun& model, const Options& options, LayoutPlan plan) {
    if (plan.kind != LayoutKind::whole || plan.effort != LayoutEffort::quick)
        return "";
    const GraphPointer picture = pictureForPasses(model);
    std::string drawn = rendered(picture.get(), Format::svg, options, plan);
    refuseIllFormed(drawn, options.attributes);
    return drawn;
}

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
    const std::string drawn = rendered(picture.get(), isPage ? Format::svg : format, options, plan);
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
