// The entry phase of a transcript: the node count, then each pair's prompt, its retries and
// refusal, and the adjacency printout after it, each printout replayed from the one before.
#pragma once

#include "transcript/recorded_run.h"
#include "transcript/transcript_lines.h"

namespace transcript_reading {

// Reads from the node count's line to the transition line, and leaves in `run` the vertex count
// and the lists as the last printout shows them.
void readEntryPhase(TranscriptLines& lines, RecordedRun& run);

}  // namespace transcript_reading
