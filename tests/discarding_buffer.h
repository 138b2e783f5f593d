// A stream buffer that takes everything written to it and keeps nothing: for runs whose output
// is not the point (fuzzing, timing the analysis).
#pragma once

#include <streambuf>

class DiscardingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};
