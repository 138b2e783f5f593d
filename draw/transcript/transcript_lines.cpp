/*
 * Cuts the transcript's bytes into lines and compares those lines with the texts and patterns of
 * scc. LineSource keeps unread bytes in `buffer` from `start` on, and fill() shifts them to the
 * front and adds more. next() cuts one line from them, while takeRepeated() passes over whole
 * lines already known. Both advance `number`, which TranscriptLines::fail puts into its error. The
 * views handed out point into `buffer` or `repeatsKept`, so a later read can invalidate them.
 */
#include "transcript/transcript_lines.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "transcript/transcript_error.h"

namespace transcript_reading {

namespace {

// Whether `text` ends with `repeat` twice over.
bool endsWithTwice(std::string_view text, std::string_view repeat) {
    // The one-byte test comes first because this runs for every byte kept. `repeat` must not be
    // empty, as back() needs a byte.
    return text.size() >= 2 * repeat.size() && text.back() == repeat.back() &&
           text.substr(text.size() - 2 * repeat.size(), repeat.size()) == repeat &&
           text.substr(text.size() - repeat.size()) == repeat;
}

// How many bytes at the front of `a` and `b` are the same: compared a stretch at a time, as
// nearly all of two printouts in a row is.
std::size_t sameFrontOf(std::string_view a, std::string_view b) {
    constexpr std::size_t stretch = 256;
    const std::size_t length = std::min(a.size(), b.size());
    std::size_t same = 0;
    while (same + stretch <= length && std::memcmp(a.data() + same, b.data() + same, stretch) == 0)
        same += stretch;
    // The loop stops at a stretch that differs or is cut short, so at most 256 bytes are left to
    // search: texts of 600 and 700 bytes that part at byte 300 are searched from 256 up to 512.
    const std::size_t end = std::min(length, same + stretch);
    return static_cast<std::size_t>(
        std::mismatch(a.data() + same, a.data() + end, b.data() + same).first - a.data());
}

}  // namespace

std::string_view withoutTrailingBlanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(" \t\r");
    return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

std::string filled(std::string_view pattern, std::initializer_list<long long> numbers) {
    std::string line;
    // `numbers` must hold a value for each '#', as the pointer moves on unchecked: "# of #" with
    // {2, 5} gives "2 of 5".
    const auto* number = numbers.begin();
    for (const char c : pattern)
        line += c == '#' ? std::to_string(*number++) : std::string(1, c);
    return line;
}

bool takeNumber(std::string_view& text, long long& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc())
        return false;
    const std::string_view written = text.substr(0, static_cast<std::size_t>(end - text.data()));
    const std::string_view digits = written.substr(written[0] == '-' ? 1 : 0);
    // Each value has one accepted spelling: "0" and "-7" pass, "007" and "-0" do not. On failure,
    // `text` stays where it was.
    if (digits[0] == '0' && written.size() > 1)
        return false;
    text.remove_prefix(written.size());
    return true;
}

bool matches(std::string_view text, std::string_view pattern, std::vector<long long>& numbers) {
    numbers.clear();
    pattern = withoutTrailingBlanks(pattern);
    // Each round matches the text before one '#', then a number in its place. After a failure
    // `numbers` may hold the values read so far, so they count only when the result is true.
    for (std::size_t hash; (hash = pattern.find('#')) != std::string_view::npos;) {
        long long value = 0;
        if (text.substr(0, hash) != pattern.substr(0, hash))
            return false;
        text.remove_prefix(hash);
        if (!takeNumber(text, value))
            return false;
        numbers.push_back(value);
        pattern.remove_prefix(hash + 1);
    }
    return text == pattern;
}

bool takePiece(std::string_view& text, std::string_view piece) {
    if (text.substr(0, piece.size()) == piece) {
        text.remove_prefix(piece.size());
        return true;
    }
    // The line's end may have lost the piece's trailing blanks. A piece of blanks alone thus
    // matches an empty `text`, so a loop over pieces must test for emptiness itself.
    if (text == withoutTrailingBlanks(piece)) {
        text = {};
        return true;
    }
    return false;
}

std::string quoted(std::string_view line) {
    return "\"" + std::string(withoutTrailingBlanks(line)) + "\"";
}

bool LineSource::next(std::string_view& line, std::size_t longest, std::string_view repeat) {
    // Counted before reading, so that a failure names the line being read.
    ++number;
    if (!repeat.empty())
        return nextWithRepeatsKeptOnce(line, longest, repeat);
    for (std::size_t looked = 0;;) {
        const char* const from = buffer.data() + start;
        const std::size_t held = buffer.size() - start;
        if (const void* end = std::memchr(from + looked, '\n', held - looked)) {
            const auto length = static_cast<std::size_t>(static_cast<const char*>(end) - from);
            if (length > longest)
                failTooLong();
            lastWritten = {from, length};
            line = withoutTrailingBlanks(lastWritten);
            start += length + 1;
            return true;
        }
        if (held > longest)
            failTooLong();
        // These bytes hold no break, so the next round searches only what fill() adds. The offset
        // counts from `start` and survives the shift.
        looked = held;
        if (!fill()) {
            if (held == 0)
                return false;
            // A last line without a break is still a line. Its address is taken anew because
            // fill() moves the bytes even when it returns false.
            lastWritten = {buffer.data() + start, held};
            line = withoutTrailingBlanks(lastWritten);
            start += held;
            return true;
        }
    }
}

bool LineSource::nextWithRepeatsKeptOnce(std::string_view& line, std::size_t longest,
                                         std::string_view repeat) {
    repeatsKept.clear();
    int c = get();
    if (c == EOF)
        return false;
    for (; c != EOF && c != '\n'; c = get()) {
        if (repeatsKept.size() == longest)
            failTooLong();
        repeatsKept.push_back(static_cast<char>(c));
        // Dropping each second copy at once keeps the line within `longest` however often the
        // message repeats: with "ab", "ababab" is kept as "ab".
        if (endsWithTwice(repeatsKept, repeat))
            repeatsKept.resize(repeatsKept.size() - repeat.size());
    }
    lastWritten = repeatsKept;
    line = withoutTrailingBlanks(lastWritten);
    return true;
}

long long LineSource::takeRepeated(std::string_view block,
                                   const std::function<long long(std::size_t bytes)>& linesIn) {
    std::size_t taken = 0;
    for (;;) {
        const std::string_view held(buffer.data() + start, buffer.size() - start);
        const std::string_view wanted = block.substr(taken);
        const std::size_t same = sameFrontOf(held, wanted);
        // Only whole lines are taken: a line that differs at its end is read as a line.
        const std::size_t whole = wanted.substr(0, same).rfind('\n') + 1;
        // With "0-> \n1-> \n" wanted and "0-> \n1-> 2,\n" held, 9 bytes agree but only the first 5
        // are taken. With no break among them, rfind gives npos and `whole` wraps to 0.
        start += whole;
        taken += whole;
        // More input helps only if everything held agreed and the block goes on; the unfinished
        // line stays in `buffer` for the next comparison.
        const bool isAllHeldSame = same == held.size() && same < wanted.size();
        if (!isAllHeldSame || !fill())
            break;
    }
    const long long lines = linesIn(taken);
    // These lines never pass through next(), so they are counted here to keep later line numbers
    // right.
    number += lines;
    return lines;
}

void LineSource::failTooLong() const {
    throw TranscriptError(number,
                          "not a transcript of scc: the line is longer than any that scc writes "
                          "here");
}

int LineSource::get() {
    if (start == buffer.size() && !fill())
        return EOF;
    return static_cast<unsigned char>(buffer[start++]);
}

bool LineSource::fill() {
    buffer.erase(0, start);
    start = 0;
    // sgetc() looks without consuming and may refill the stream's own buffer, so it comes before
    // in_avail() counts what is ready.
    if (input == nullptr || input->sgetc() == EOF)
        return false;
    const std::size_t kept = buffer.size();
    // An input that keeps no characters ready still gives them one at a time.
    const std::streamsize ready = std::max<std::streamsize>(input->in_avail(), 1);
    buffer.resize(kept + static_cast<std::size_t>(ready));
    const std::streamsize added = input->sgetn(buffer.data() + kept, ready);
    buffer.resize(kept + static_cast<std::size_t>(added));
    return true;
}

bool TranscriptLines::next(std::string_view repeatKeptOnce) {
    if (!source.next(current, longestLine, repeatKeptOnce)) {
        atEnd = true;
        current = {};
        return false;
    }
    return true;
}

void TranscriptLines::expect(std::string_view expected, const std::string& why) {
    // next() is tested first because `current` is empty at the end of the input and would
    // otherwise pass for an expected empty line.
    if (next() && current == withoutTrailingBlanks(expected)) {
        if (kept != nullptr && !current.empty())
            kept->emplace_back(current);
        return;
    }
    if (current == outOfMemory)
        fail("the run ran out of memory before its report");
    const std::string what = expected.empty() ? "an empty line" : quoted(expected);
    fail("expected " + what + (why.empty() ? "" : ": " + why));
}

void TranscriptLines::takeLinesFor(int vertexCount) {
    // The longest line scc writes: an adjacency list naming every vertex.
    longestLine = 512 + 12 * static_cast<std::size_t>(vertexCount);
}

void TranscriptLines::fail(const std::string& problem) const {
    // The wording matters: a problem must begin with "expected" to be reported as an early end.
    const bool isEarlyEnd = atEnd && problem.compare(0, 8, "expected") == 0;
    throw TranscriptError(source.lineNumber(),
                          isEarlyEnd ? "the transcript ends early: " + problem : problem);
}

}  // namespace transcript_reading
