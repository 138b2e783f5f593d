// Prints the bytes that a run of NODES vertices needs at the least, whatever pairs are typed: its
// graph and the analysis of no edge, as the program's memory check counts them, so that a shell
// test can set a limit from the program's own figure.
// Usage: least_need NODES

#include <cstdio>
#include <cstdlib>

#include "program_parts.h"

int main(int argc, char** argv) {
    if (argc != 2)
        return EXIT_FAILURE;
    const int nodes = std::atoi(argv[1]);
    std::printf("%zu\n", AdjacencyLists::bytesFor(nodes) +
                             StronglyConnectedComponent::leastPeakBytes(nodes));
    return EXIT_SUCCESS;
}
