// What a transcript of scc says about its run: the graph as its last adjacency printout shows it,
// the order in which the first pass finished the vertices, the vertex each second-pass search
// started from, the component of every vertex, and every step of both passes. Knows nothing of
// drawing.
#pragma once

#include <istream>
#include <string_view>

#include "transcript/recorded_run.h"
#include "transcript/transcript_error.h"

// Reads the complete standard output of one run of scc, line by line, and refuses it at the
// first line that scc could not have written there: each adjacency printout follows from the
// one before and from its pair's line, and the analysis from the graph of the last. Trailing blanks
// and carriage returns, which copies and editors add or take away, are passed over.
RecordedRun readTranscript(std::istream& transcript);
RecordedRun readTranscript(std::string_view transcript);
