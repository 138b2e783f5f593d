// The floor for a whole run: writes the bytes of a finished transcript to standard output with
// one write per line and does nothing else. The transcript is read into memory first.
//   write_floor TRANSCRIPT

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_floor TRANSCRIPT\n");
        return 2;
    }
    // One read of the whole file, so that the floor's own work is its writes.
    std::ifstream file(argv[1], std::ios::binary | std::ios::ate);
    std::string text(static_cast<std::size_t>(file.tellg()), '\0');
    file.seekg(0);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    const char* line = text.data();
    const char* const end = line + text.size();
    while (line < end) {
        const void* lineEnd = std::memchr(line, '\n', static_cast<std::size_t>(end - line));
        const char* next = lineEnd != nullptr ? static_cast<const char*>(lineEnd) + 1 : end;
        if (write(STDOUT_FILENO, line, static_cast<std::size_t>(next - line)) != next - line)
            return 1;
        line = next;
    }
    return 0;
}
