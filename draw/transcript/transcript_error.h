// A transcript that the reader refuses, and where.
#pragma once

#include <stdexcept>
#include <string>

// A transcript that cannot be read as a complete run, at its 1-based line `line`.
class TranscriptError : public std::runtime_error {
public:
    TranscriptError(long long line, const std::string& problem)
        : std::runtime_error("line " + std::to_string(line) + ": " + problem) {}
};
