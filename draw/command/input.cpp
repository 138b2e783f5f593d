#include "command/input.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <istream>
#include <streambuf>
#include <utility>

#include "command/failure.h"
#include "render/output.h"
#include "transcript/transcript.h"

namespace {

// A transcript's bytes as they arrive, from a file or standard input. A read that fails is the
// program's own error, never taken for the end of the transcript.
class InputBuffer : public std::streambuf {
public:
    // Reads `fd`, which it closes when it goes unless it is standard input.
    InputBuffer(int descriptor, std::string named) : fd(descriptor), name(std::move(named)) {}
    ~InputBuffer() override {
        if (fd != STDIN_FILENO)
            close(fd);
    }
    InputBuffer(const InputBuffer&) = delete;
    InputBuffer& operator=(const InputBuffer&) = delete;

protected:
    // A pause on a descriptor left non-blocking is waited out, never taken for the end.
    int_type underflow() override {
        ssize_t size = 0;
        do
            size = read(fd, buffer, sizeof buffer);
        while (size < 0 && (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) &&
                                               waitUntilReady(fd, POLLIN))));
        if (size < 0)
            throw Failure("cannot read " + name + ": " + std::strerror(errno));
        if (size == 0)
            return traits_type::eof();
        setg(buffer, buffer, buffer + size);
        return traits_type::to_int_type(*gptr());
    }

private:
    int fd;
    std::string name;
    char buffer[1 << 16];
};

}  // namespace

RecordedRun readInput(const std::optional<std::string>& path) {
    const bool isStandardInput = !path || *path == "-";
    const std::string name = isStandardInput ? "standard input" : *path;
    const int fd = isStandardInput ? STDIN_FILENO : open(path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw Failure("cannot read " + name + ": " + std::strerror(errno));
    InputBuffer buffer(fd, name);
    std::istream input(&buffer);
    try {
        return readTranscript(input);
    } catch (const TranscriptError& error) {
        throw Failure(name + ": " + error.what());
    }
}
