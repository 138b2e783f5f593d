/*
 * Turns scc-draw's command line into an Options value and then settles the output format from it.
 * parseOptions walks the arguments once, left to right, and hands the values that need checking to
 * small helpers, which throw a Failure at the first bad one. chosenFormat needs the finished
 * Options, because -T, -o and --steps may come in any order and all bear on its answer. One table
 * ties the letters G, N and E to Graphviz's object kinds and is read both ways: letter to kind
 * while parsing, kind to letter when optionOf names an attribute for a message.
 */
#include "command/options.h"

#include <charconv>
#include <system_error>

#include "command/failure.h"

namespace {

// The letter of each attribute option, and what it sets.
struct AttributeOption {
    char letter;
    int kind;
};
const AttributeOption attributeOptions[] = {{'G', AGRAPH}, {'N', AGNODE}, {'E', AGEDGE}};

// What -G, -N or -E at the start of `argument` sets, if it starts with one.
std::optional<int> attributeKindOf(const std::string& argument) {
    // The size test keeps argument[1] in range; a lone "-" sets nothing here and ends up as the
    // transcript's path.
    if (argument.size() < 2 || argument[0] != '-')
        return std::nullopt;
    for (const AttributeOption& option : attributeOptions)
        if (option.letter == argument[1])
            return option.kind;
    return std::nullopt;
}

// -Gname=value, -Nname=value or -Ename=value, setting `kind`.
UserAttribute attributeOption(const std::string& argument, int kind) {
    // The first = ends the name, so a value may hold more of them: -Nlabel=a=b sets label to a=b.
    const std::size_t equals = argument.find('=');
    // Index 2 is just past the letter, so -G=x has an empty name. The pair must be in the same
    // argument: -G followed by a separate dpi=300 is refused, unlike -T and -o.
    if (equals == std::string::npos || equals == 2)
        throw Failure("option " + argument.substr(0, 2) + " needs name=value, as in -Gdpi=300");
    // For -Gdpi=300, equals is 5: the name is the 3 characters from index 2, the value all from
    // index 6. An empty value passes.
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
    // No path is also what Options holds without -o, so "-o -" undoes an earlier -o and gives
    // chosenFormat no ending to go by.
    return path == "-" ? std::nullopt : std::optional<std::string>(path);
}

// A number of seconds as --layout-seconds takes it: a whole number from 1 to a day.
int positiveSeconds(const std::string& text) {
    constexpr int day = 24 * 60 * 60;
    int seconds = 0;
    // from_chars stops at the first character that is no digit, so the test of end is what refuses
    // 60s; an empty text or one too large for an int comes back as an error.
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

}  // namespace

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

// A repeated option overrides the earlier one, but attributes pile up in the order given and a
// second transcript is refused. --help does not end the loop, so a bad argument after it still
// throws.
Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto valueOf = [&](const char* option) {
            if (argument.size() > 2)
                return argument.substr(2);
            if (i + 1 == argc)
                throw Failure(std::string("option ") + option + " needs a value");
            // Advancing i keeps the loop from reading the value again as an argument. Whatever
            // comes next is taken, even if it starts with a dash.
            return std::string(argv[++i]);
        };
        // A long option's value, as --name=value or as the next argument.
        const auto longValueOf = [&](const std::string& name) -> std::optional<std::string> {
            // Matching the = along with the name keeps --layout from claiming --layout-seconds=5,
            // which has a dash at that place.
            if (argument.compare(0, name.size() + 1, name + "=") == 0)
                return argument.substr(name.size() + 1);
            if (argument != name)
                return std::nullopt;
            if (i + 1 == argc)
                throw Failure("option " + name + " needs a value");
            return std::string(argv[++i]);
        };
        // longValueOf moves i only when the name matches, so trying it in this chain costs
        // nothing. The test for unknown options must follow all the known ones, since it takes
        // anything longer than "-" that starts with a dash.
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
    // Only --steps gets here without a known format, so the fallback is then html; a known ending
    // wins over it.
    return format.value_or(otherwise);
}

// Gives the option as typed, without its value: AGRAPH and dpi make -Gdpi.
std::string optionOf(const UserAttribute& attribute) {
    for (const AttributeOption& option : attributeOptions)
        if (option.kind == attribute.kind)
            return std::string("-") + option.letter + attribute.name;
    return attribute.name;
}
