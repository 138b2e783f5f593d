// The transcript as scc-draw reads it: from a file or from standard input.
#pragma once

#include <optional>
#include <string>

#include "transcript/recorded_run.h"

// The run that the transcript at `path` records, or the one on standard input where there is no
// path or it is "-"; a Failure names what cannot be read.
RecordedRun readInput(const std::optional<std::string>& path);
