#include "contained.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "output.h"
#include "render.h"

namespace {

// The child's part: the work, its bytes or its failure's words down the pipe, and an exit that
// runs none of the parent's destructors (its temporary among them).
[[noreturn]] void runChild(const std::function<std::string()>& work, int pipeEnd) {
    forgetTheTemporary();
    // A parent ended by a signal takes its layout with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int status = EXIT_SUCCESS;
    std::string sent;
    try {
        sent = work();
    } catch (const std::bad_alloc&) {
        sent = "out of memory";
        status = EXIT_FAILURE;
    } catch (const std::exception& failure) {
        sent = failure.what();
        status = EXIT_FAILURE;
    }
    try {
        writeAll(pipeEnd, sent);
    } catch (...) {
        _exit(EXIT_FAILURE);
    }
    _exit(status);
}

// Everything the child sends, until it closes the pipe or the deadline passes; false if it
// passed.
bool readUntil(int fd, std::chrono::steady_clock::time_point deadline, std::string& received) {
    char buffer[1 << 16];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd from{fd, POLLIN, 0};
        const int ready = poll(&from, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return false;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return true;
        received.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace

std::string renderInChild(const std::function<std::string()>& work, std::chrono::seconds deadline,
                          const std::string& tooLong) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw RenderError(std::string("cannot start Graphviz: ") + std::strerror(errno));
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(ends[0]);
        close(ends[1]);
        throw RenderError(std::string("cannot start Graphviz: ") + std::strerror(error));
    }
    if (child == 0) {
        close(ends[0]);
        runChild(work, ends[1]);
    }
    close(ends[1]);
    std::string received;
    const bool isInTime = readUntil(ends[0], std::chrono::steady_clock::now() + deadline, received);
    close(ends[0]);
    if (!isInTime)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!isInTime)
        throw RenderError(tooLong);
    if (WIFSIGNALED(status))
        throw RenderError("Graphviz crashed while laying out the picture (signal " +
                          std::to_string(WTERMSIG(status)) + "); nothing written");
    // A child that failed says why; one ended by its runtime (a sanitizer's report) may not.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != EXIT_SUCCESS)
        throw RenderError(received.empty() ? "Graphviz ended without a picture (status " +
                                                 std::to_string(WEXITSTATUS(status)) + ")"
                                           : received);
    return received;
}
