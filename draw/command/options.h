// scc-draw's command line, read into what it asks for.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "layout/layout_budget.h"
#include "render/render.h"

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

// What --help prints.
std::string usage();
// The command line as given; a Failure names what is wrong with it.
Options parseOptions(int argc, char** argv);
// The format -T names, or the one that the output's ending asks for.
Format chosenFormat(const Options& options);
// An attribute as the user wrote it: -Nname.
std::string optionOf(const UserAttribute& attribute);
