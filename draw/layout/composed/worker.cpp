#include "layout/composed/worker.h"

#include "render/contained.h"
#include "render/output.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace composed {

namespace {

constexpr std::size_t mostProcesses = 8;
// How a worker ended where it could not send its work.
constexpr int outOfMemoryStatus = 3;
constexpr int wordsStatus = 4;
// How long a fork waits for the process's other threads to end, looking every millisecond.
constexpr auto threadsPatience = std::chrono::milliseconds(1000);

// The threads that this process runs, by the kernel's count; none where it cannot be read.
std::optional<int> threadsRunning() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, 8, "Threads:") == 0)
            return static_cast<int>(std::strtol(line.c_str() + 8, nullptr, 10));
    return std::nullopt;
}

// Whether this process runs its one thread alone, or does within threadsPatience. A thread that
// a library started (pango starts one to load the fonts) may hold a lock at the fork, of the
// memory allocator's or of its own, which the worker would then wait on forever: a process that
// cannot tell, or whose other threads go on, does its work itself.
bool isAloneToFork() {
    const auto until = std::chrono::steady_clock::now() + threadsPatience;
    for (;;) {
        const std::optional<int> threads = threadsRunning();
        if (threads && *threads == 1)
            return true;
        if (!threads || std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

std::size_t processorsToUse() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return 1;
    return std::clamp<std::size_t>(static_cast<std::size_t>(CPU_COUNT(&allowed)), 1, mostProcesses);
}

Worker::Worker(const Work& work) {
    int ends[2];
    if (!isAloneToFork() || pipe2(ends, O_CLOEXEC) != 0)
        return;
    const pid_t parent = getpid();
    pid = fork();
    if (pid == 0) {
        close(ends[0]);
        run(work, ends[1], parent);
    }
    close(ends[1]);
    if (pid < 0)
        close(ends[0]);
    else
        readEnd = ends[0];
}

Worker::~Worker() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        reap();
    }
    if (readEnd >= 0)
        close(readEnd);
}

std::optional<std::string> Worker::collect() {
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(readEnd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    const int status = reap();
    if (WIFSIGNALED(status)) {
        (void)std::signal(WTERMSIG(status), SIG_DFL);
        (void)raise(WTERMSIG(status));
    }
    switch (WIFEXITED(status) ? WEXITSTATUS(status) : EXIT_FAILURE) {
    case EXIT_SUCCESS: return bytes;
    case outOfMemoryStatus: throw std::bad_alloc();
    case wordsStatus: throw std::runtime_error(bytes);
    default: return std::nullopt;
    }
}

// A parent gone takes its workers with it.
void Worker::run(const Work& work, int writeEnd, pid_t parent) {
    if (!endsWithParent(parent))
        _exit(EXIT_FAILURE);
    int status = EXIT_SUCCESS;
    std::optional<std::string> sent;
    try {
        sent = work();
        if (!sent)
            _exit(EXIT_FAILURE);
    } catch (const std::bad_alloc&) {
        _exit(outOfMemoryStatus);
    } catch (const std::exception& failure) {
        sent = failure.what();
        status = wordsStatus;
    }
    try {
        writeAll(writeEnd, *sent);
    } catch (...) {
        _exit(EXIT_FAILURE);
    }
    _exit(status);
}

int Worker::reap() {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
    return status;
}

}  // namespace composed
