#include "transcript/transcript.h"

#include <sstream>

#include "transcript/analysis_replay.h"
#include "transcript/entry_phase.h"
#include "transcript/transcript_lines.h"

using namespace transcript_reading;

// The banner, the entry phase and the analysis, each read by its own part, and nothing after
// the report but empty lines.
RecordedRun readTranscript(std::istream& transcript) {
    TranscriptLines lines(transcript);
    if (!lines.next() || lines.line() != withoutTrailingBlanks(banner))
        lines.fail("not a transcript of scc: it does not begin with scc's banner");
    RecordedRun run;
    readEntryPhase(lines, run);
    readAnalysis(lines, run);
    while (lines.next())
        if (!lines.line().empty())
            lines.fail("the transcript goes on after its component report");
    return run;
}

RecordedRun readTranscript(std::string_view transcript) {
    std::istringstream text{std::string(transcript)};
    return readTranscript(text);
}
