// Pointing the standard streams elsewhere for a while: at a string to check what the code wrote,
// or at nothing for runs whose output is not the point (fuzzing, timing the analysis).
#pragma once

#include <ios>
#include <streambuf>

// Points a stream at another buffer for its lifetime, and back at its own afterwards.
class RedirectedStream {
public:
    RedirectedStream(std::ios& redirected, std::streambuf* target)
        : stream(redirected), original(redirected.rdbuf(target)) {}
    ~RedirectedStream() { stream.rdbuf(original); }
    RedirectedStream(const RedirectedStream&) = delete;
    RedirectedStream& operator=(const RedirectedStream&) = delete;

private:
    std::ios& stream;
    std::streambuf* original;
};

// A stream buffer that takes everything written to it and keeps nothing.
class DiscardingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};
