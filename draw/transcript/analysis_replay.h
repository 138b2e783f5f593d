// The analysis and the report of a transcript, replayed on the graph of its last printout: both
// passes of Kosaraju's search as scc makes them, every step an event, each line checked against
// the replay, and the component report.
#pragma once

#include "transcript/recorded_run.h"
#include "transcript/transcript_lines.h"

namespace transcript_reading {

// Reads from the reversal's heading to the last vertex's component, for the graph in `run`, and
// leaves in `run` the finish order, the search roots, the components, the analysis's lines and
// its events.
void readAnalysis(TranscriptLines& lines, RecordedRun& run);

}  // namespace transcript_reading
