// Writes a whole-run case for N vertices and no edges, as run_case.sh reads it: CASE.in and the
// transcript CASE.out.
// Usage: no_edges_case N CASE

#include <cstdlib>
#include <fstream>
#include <string>

#include "expected_transcript.h"

int main(int argc, char** argv) {
    if (argc != 3)
        return EXIT_FAILURE;
    const int n = std::atoi(argv[1]);
    const std::string name = argv[2];
    std::ofstream(name + ".in") << n << "\n-1 -1\n";
    std::ofstream out(name + ".out", std::ios::binary);
    out << noEdgesTranscript(n);
    return out ? EXIT_SUCCESS : EXIT_FAILURE;
}
