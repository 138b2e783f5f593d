// What the transcript reader's parts share: scc's own texts, the pieces its lines are made of,
// and the transcript read line by line, where every refusal is said at the line just read.
#pragma once

#include <functional>
#include <initializer_list>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace transcript_reading {

// scc's own texts. Lines are compared without their trailing blanks, which copies may lose; in a
// pattern, # stands for a number.
inline constexpr std::string_view banner =
    "Directed Graphs - Strongly Connnected Components (Solution) ";
inline constexpr std::string_view nodeCountLine =
    " How many nodes do you want in your graph(ex: 10)? NOTE: All vertex IDs must be from zero "
    "to # (inclusive)";
inline constexpr std::string_view outOfMemory = "Out of memory. Abort.";
inline constexpr std::string_view instructions =
    "Enter pairs of ids, or any negative pair of values when done entering pairs";
inline constexpr std::string_view edgePrompt =
    "Enter 2 vertex IDs (an edge pair), each between 0 and # (separated by a space, then return): ";
inline constexpr std::string_view retryMessage = "That's not an integer - please try again: ";
inline constexpr std::string_view outOfBounds = "AddEdge: edge #, #is out of bounds 0, #. Abort.";
inline constexpr std::string_view selfLoop = "AddEdge: edge #, #is a self-referencing loop. Abort.";
inline constexpr std::string_view duplicate =
    "addAdj(): duplicate adjacency # already exists for #. Ignorning add for #";
inline constexpr std::string_view printoutHeading =
    "Adjacencies: All Vertices and their respective adj lists:";
inline constexpr std::string_view transition = "Ready to perform topological sort";
inline constexpr std::string_view reversing = "SCC Constructor: Creating reverse graph...";
inline constexpr std::string_view comparing = "SCC Constructor: Compare to original graph...";
inline constexpr std::string_view pushLine = "dfsSCC() pushing # onto stack";
inline constexpr std::string_view secondPass =
    "SCC Constructor Running DFS on ORIGINAL graph, in reverse-post order from REVERSE graph...: ";
inline constexpr std::string_view rootLine =
    "constructor phase 2:  getting reading to call dfs on vid = #";
inline constexpr std::string_view reportHeading = "STRONGLY CONNECTED COMPONENTS: ";
inline constexpr std::string_view countLine =
    "This graph has # separate components, (each one is numbered, and is strongly-connected).";
inline constexpr std::string_view tableHeading =
    "Components are listed below per vertex as (vertex id : strongly-connected-component id)";
inline const std::string tableRule(71, '-');
inline constexpr std::string_view tableLine = "# : #";

// A line without the blanks and carriage returns at its end, which copies may lose or add.
std::string_view withoutTrailingBlanks(std::string_view text);
// A pattern with its numbers filled in, as scc writes the line.
std::string filled(std::string_view pattern, std::initializer_list<long long> numbers);
// Takes a number off the front of `text`, written as scc writes one: decimal digits after an
// optional minus sign, with no leading zero and no minus zero.
bool takeNumber(std::string_view& text, long long& value);
// Whether `text` is `pattern` with numbers in the place of its #s; the numbers go to `numbers`.
bool matches(std::string_view text, std::string_view pattern, std::vector<long long>& numbers);
// Takes `piece` off the front of `text`; a piece that ends the line may have lost its blanks.
bool takePiece(std::string_view& text, std::string_view piece);
// A line as a message quotes it.
std::string quoted(std::string_view line);

// The lines of a transcript, one at a time, without their line ends and trailing blanks. A
// transcript holds a printout of every vertex's list after every pair, so its lines are cut
// from a buffer of what the input holds ready rather than taken a character at a time.
class LineSource {
public:
    explicit LineSource(std::istream& in) : input(in.rdbuf()) {}

    // The next line, valid until the one after it is read, or false at the end. A line longer
    // than `longest` cannot be scc's, and stops the reading there, so that an endless input
    // without line breaks ends at once. `repeat`, where it follows itself, is kept once: the
    // retry messages of a long struggle with one pair stand on one line, as many as there were.
    bool next(std::string_view& line, std::size_t longest, std::string_view repeat);
    // The line just read as the input wrote it, trailing blanks and all, but without its break.
    std::string_view written() const { return lastWritten; }
    // Takes off the input the whole lines at its front that repeat, byte for byte, the lines at
    // the front of `block`, each of which ends in a line break, and says how many they are.
    // `linesIn` counts the lines that bytes at the front of `block` hold, as the block's owner
    // knows them.
    long long takeRepeated(std::string_view block,
                           const std::function<long long(std::size_t bytes)>& linesIn);
    long long lineNumber() const { return number; }

private:
    bool nextWithRepeatsKeptOnce(std::string_view& line, std::size_t longest,
                                 std::string_view repeat);
    [[noreturn]] void failTooLong() const;
    // The next character of the input, or EOF.
    int get();
    // Adds what the input holds ready to the buffer, after what is left of it; false at its end.
    bool fill();

    std::streambuf* input;
    std::string buffer;
    std::size_t start = 0;    // where the next line begins in `buffer`
    std::string repeatsKept;  // the last line read with its repeats kept once
    std::string_view lastWritten;
    long long number = 0;
};

// The transcript as the reader's parts go through it: the line just read, the line each part
// expects next, and a refusal at the line just read.
class TranscriptLines {
public:
    explicit TranscriptLines(std::istream& transcript) : source(transcript) {}

    // Reads the next line; false at the end. A line of many retries keeps one of them.
    bool next(std::string_view repeatKeptOnce = {});
    std::string_view line() const { return current; }
    // The line just read as written, with its trailing blanks.
    std::string_view written() const { return source.written(); }
    // Takes off the transcript the lines that repeat those at the front of `block`, and says how
    // many they are (see LineSource::takeRepeated).
    long long takeRepeated(std::string_view block,
                           const std::function<long long(std::size_t bytes)>& linesIn) {
        return source.takeRepeated(block, linesIn);
    }
    // The next line must be `expected`; `why` says what makes it so, where that is not plain.
    void expect(std::string_view expected, const std::string& why = "");
    // From now on every line expected that is not empty is also kept in `lines`.
    void keepExpectedIn(std::vector<std::string>& lines) { kept = &lines; }
    // Lines as long as a printout of `vertexCount` vertices can be are taken from now on.
    void takeLinesFor(int vertexCount);
    // A problem with the line just read, or with the end of the transcript there.
    [[noreturn]] void fail(const std::string& problem) const;

private:
    LineSource source;
    std::string_view current;
    bool atEnd = false;
    std::vector<std::string>* kept = nullptr;
    std::size_t longestLine = 512;
};

}  // namespace transcript_reading
