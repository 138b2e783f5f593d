// libFuzzer harness: each input is the standard input of one whole run, in this process, with
// the output thrown away. Any crash, sanitizer report, escaped exception or exit status other
// than the program's own 0 and 1 is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "../tests/redirected_stream.h"

#include "../tests/program_parts.h"

namespace {

// Every pair prints every vertex's list, so a large count makes each run slow without reaching
// anything new; large graphs and the out-of-memory ending have tests of their own.
constexpr long long maxNodeCount = 100;

bool asksForManyNodes(const std::string& input) {
    std::istringstream stream(input);
    long long count = 0;
    stream >> count;
    return count > maxNodeCount;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Done once before any buffer is swapped in; the program's own call is then a no-op that
    // leaves the swapped buffers in place.
    std::ios::sync_with_stdio(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (asksForManyNodes(input))
        return 0;

    std::istringstream in(input);
    DiscardingBuffer out;
    int status = 0;
    {
        const RedirectedStream inputFrom(std::cin, in.rdbuf());
        const RedirectedStream outputTo(std::cout, &out);
        status = runReportingFailures();
    }
    std::cout.exceptions(std::ios::goodbit);

    if (status != EXIT_SUCCESS && status != EXIT_FAILURE)
        std::abort();
    return 0;
}
