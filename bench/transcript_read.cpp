// Times scc-draw's reading of a transcript file alone, as scc-draw reads it, a few times over: a
// transcript read once before is in the page cache, so the disk's speed takes little part.
// Usage: transcript_read TRANSCRIPT [ROUNDS]
#include <sys/stat.h>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "command/input.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: transcript_read TRANSCRIPT [ROUNDS]\n";
        return 2;
    }
    struct stat file {};
    if (stat(argv[1], &file) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    const int rounds = argc > 2 ? std::stoi(argv[2]) : 3;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const RecordedRun run = readInput(std::string(argv[1]));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%.2f s, %.0f MB/s, %d vertices\n", took.count(),
                    static_cast<double>(file.st_size) / took.count() / 1e6, run.vertexCount);
    }
}
