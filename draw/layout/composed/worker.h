// A share of the layout's work done in a process of its own, and what it made sent back as
// bytes: the work of one box, or of one share of a box's routes, depends on nothing that another
// share changes, and one process doing it all in turn leaves the machine's other processors idle.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace composed {

// The processes that the work may be shared out to: one for each processor the run may use,
// this one among them, and eight at the most.
std::size_t processorsToUse();

// A process forked from this one, so that the picture's nodes and edges stand in it at the same
// addresses, doing `work` and sending its bytes back once the work is done, so that it holds no
// work up waiting for its reader. It dies with its parent.
class Worker {
public:
    using Work = std::function<std::optional<std::string>()>;  // none where a layout failed
    explicit Worker(const Work& work);
    // A worker not heard out is stopped: this run has failed, and no process outlives it.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // False where no worker could be started, or where the process ran other threads that did
    // not end in time: the work is then this process's to do.
    bool isStarted() const { return pid > 0; }

    // The work's bytes; none where a layout failed. The worker's failure is this process's: its
    // words are thrown again, and a signal that ended it, as the kernel ends a process out of
    // memory, ends this one, for the run to say what ended it.
    std::optional<std::string> collect();

private:
    [[noreturn]] static void run(const Work& work, int writeEnd, pid_t parent);
    int reap();

    pid_t pid = -1;
    int readEnd = -1;
};

}  // namespace composed
