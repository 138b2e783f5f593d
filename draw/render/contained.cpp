#include "render/contained.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <new>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>

#include "render/output.h"
#include "render/render.h"

namespace {

// The most address space Graphviz may take beyond what the child starts with: over three times
// the most that any picture within the layout's bounds was measured to take (a bitmap of the
// largest size; docs/layout-times.md), so that only a runaway meets it.
constexpr rlim_t graphvizAddressSpace = rlim_t{4} << 30;

// The address space this process holds now, from the kernel's own count.
std::optional<rlim_t> addressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    if (!(statm >> pages))
        return std::nullopt;
    return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// The child's address space: what it holds and graphvizAddressSpace more, where no lower limit
// (ulimit -v) holds already. Counting from what it holds keeps the bound for a runtime that
// reserves much and uses little (a sanitizer's shadow memory).
struct AddressSpaceBound {
    rlim_t limit;  // for RLIMIT_AS
    rlim_t room;   // beyond what the child starts with
    bool isOwn;    // set by this program, rather than a lower one already in force
};

std::optional<AddressSpaceBound> addressSpaceBound() {
    const std::optional<rlim_t> inUse = addressSpaceInUse();
    rlimit limit{};
    if (!inUse || getrlimit(RLIMIT_AS, &limit) != 0)
        return std::nullopt;
    const rlim_t own = *inUse + graphvizAddressSpace;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= own)
        return AddressSpaceBound{limit.rlim_cur,
                                 limit.rlim_cur > *inUse ? limit.rlim_cur - *inUse : 0, false};
    return AddressSpaceBound{own, graphvizAddressSpace, true};
}

void boundAddressSpace() {
    const std::optional<AddressSpaceBound> bound = addressSpaceBound();
    rlimit limit{};
    if (!bound || !bound->isOwn || getrlimit(RLIMIT_AS, &limit) != 0)
        return;
    limit.rlim_cur = bound->limit;
    setrlimit(RLIMIT_AS, &limit);
}

// The room Graphviz has, as the words of its running out say it: "4 GiB", "290 MiB".
std::string roomInWords() {
    const std::optional<AddressSpaceBound> bound = addressSpaceBound();
    const rlim_t room = bound ? bound->room : graphvizAddressSpace;
    constexpr rlim_t gibibyte = rlim_t{1} << 30;
    if (room >= gibibyte && room % gibibyte == 0)
        return std::to_string(room / gibibyte) + " GiB";
    return std::to_string(room >> 20) + " MiB";
}

// The kernel's count of the processes it has ended for want of memory, a memory cgroup's limit
// or the machine's: a child ended by SIGKILL while it rose was ended so.
std::optional<long long> outOfMemoryKills() {
    std::ifstream counts("/proc/vmstat");
    std::string name;
    long long count = 0;
    while (counts >> name >> count)
        if (name == "oom_kill")
            return count;
    return std::nullopt;
}

// What Graphviz says when an allocation fails, and what the child sends for its own that fails.
constexpr std::string_view ranOutOfMemory = "out of memory";

// A pipe whose two ends close on exec and when it goes.
class Pipe {
public:
    Pipe() {
        if (pipe2(ends, O_CLOEXEC) != 0)
            throw RenderError(std::string("cannot start Graphviz: ") + std::strerror(errno));
    }
    ~Pipe() {
        closeEnd(0);
        closeEnd(1);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    int readEnd() const { return ends[0]; }
    int writeEnd() const { return ends[1]; }
    void closeEnd(int end) {
        if (ends[end] >= 0)
            close(ends[end]);
        ends[end] = -1;
    }

private:
    int ends[2] = {-1, -1};
};

// The child's part: the work, its bytes or its failure's words down `picture`, what it writes on
// standard error down `said`, and an exit that runs none of the parent's destructors (its
// temporary among them).
[[noreturn]] void runChild(const std::function<std::string()>& work, pid_t parent, Pipe& picture,
                           Pipe& said) {
    forgetTheTemporary();
    // A parent ended by a signal takes its layout with it.
    if (!endsWithParent(parent))
        _exit(EXIT_FAILURE);
    // The reading ends are the parent's alone: held here too, a write to a parent that is gone
    // would wait for this child's own read, forever, rather than fail.
    picture.closeEnd(0);
    said.closeEnd(0);
    boundAddressSpace();
    // Graphviz writes some of its words itself ("out of memory", cairo's failures) rather than
    // through the handler that collects them: the parent says them as the program's own.
    if (dup2(said.writeEnd(), STDERR_FILENO) < 0)
        _exit(EXIT_FAILURE);
    int status = EXIT_SUCCESS;
    std::string sent;
    try {
        sent = work();
    } catch (const std::bad_alloc&) {
        sent = ranOutOfMemory;
        status = EXIT_FAILURE;
    } catch (const std::exception& failure) {
        sent = failure.what();
        status = EXIT_FAILURE;
    }
    try {
        const std::uint64_t size = sent.size();
        writeAll(picture.writeEnd(),
                 std::string_view(reinterpret_cast<const char*>(&size), sizeof size));
        writeAll(picture.writeEnd(), sent);
    } catch (...) {
        _exit(EXIT_FAILURE);
    }
    _exit(status);
}

// What the child sends down its two pipes: its picture (or its failure's words), its size
// first, and what it writes on standard error.
struct FromChild {
    std::string picture;
    std::string said;               // its first words, as many as are kept
    bool isCut = false;             // whether more came than are kept
    long long linesPassedOver = 0;  // the lines that came after the words kept
    bool saidOutOfMemory = false;   // once cut: whether the words held "out of memory"
    std::string sizeField;          // the size's bytes, until all have come
};

// The most of the child's words kept to be said: a flood of warnings past it would cost the run
// more memory than its picture, and tell the user nothing more.
constexpr std::size_t mostWordsKept = std::size_t{1} << 20;

// Keeps `bytes` of what the child says, up to mostWordsKept and then whole lines only, and
// counts the lines past them.
void keepWords(FromChild& received, std::string_view bytes) {
    if (!received.isCut) {
        const std::size_t room = mostWordsKept - received.said.size();
        received.said.append(bytes.substr(0, room));
        if (bytes.size() <= room)
            return;
        // The line the cut fell in is passed over with the rest: its end comes after the cut.
        received.saidOutOfMemory = received.said.find(ranOutOfMemory) != std::string::npos;
        received.said.erase(received.said.rfind('\n') + 1);
        received.isCut = true;
        bytes.remove_prefix(room);
    }
    received.saidOutOfMemory |= bytes.find(ranOutOfMemory) != std::string_view::npos;
    received.linesPassedOver += std::count(bytes.begin(), bytes.end(), '\n');
}

// Takes `bytes` of the picture's pipe: the size first, for which room is taken once, and then
// the picture itself, which the process thus holds once, never a part of it twice.
void takePicture(FromChild& received, std::string_view bytes) {
    std::uint64_t size = 0;
    if (received.sizeField.size() < sizeof size) {
        const std::size_t missing = sizeof size - received.sizeField.size();
        received.sizeField.append(bytes.substr(0, missing));
        bytes.remove_prefix(std::min(missing, bytes.size()));
        if (received.sizeField.size() < sizeof size)
            return;
        std::memcpy(&size, received.sizeField.data(), sizeof size);
        received.picture.reserve(size);
    }
    received.picture.append(bytes);
}

// Everything the child sends, until it closes both pipes or the deadline passes; false if it
// passed. Both are read as they come, so that a child saying much never waits on a full pipe.
bool readUntil(int picture, int said, std::chrono::steady_clock::time_point deadline,
               FromChild& received) {
    pollfd from[] = {{picture, POLLIN, 0}, {said, POLLIN, 0}};
    char buffer[1 << 16];
    while (from[0].fd >= 0 || from[1].fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        const int ready = poll(from, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return false;
        for (std::size_t i = 0; i < 2; ++i) {
            if (from[i].revents == 0)
                continue;
            const ssize_t got = read(from[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            const std::string_view bytes(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
            if (got <= 0)
                from[i].fd = -1;  // poll passes over it from now on
            else if (i == 1)
                keepWords(received, bytes);
            else
                takePicture(received, bytes);
        }
    }
    return true;
}

// The child's words on standard error, each line as the program's own: its notices are already,
// and Graphviz's own lines are said as Graphviz's. A line that a child of the run said before is
// not said again: the replay page's two pictures take the same attributes, and so the same words.
void relay(const FromChild& received) {
    static std::set<std::string> saidBefore;
    const std::string ours = "scc-draw: ";
    std::string lines;
    for (const std::string& line : nonEmptyLinesOf(received.said)) {
        const std::string spoken =
            (line.compare(0, ours.size(), ours) == 0 ? std::string() : ours + "Graphviz: ")
                .append(line);
        if (saidBefore.insert(spoken).second)
            lines += spoken + '\n';
    }
    if (received.isCut)
        lines += ours + "Graphviz said " + std::to_string(received.linesPassedOver) +
                 " more lines, passed over\n";
    sayOnStandardError(lines);
}

// What is known of the child before it starts and after it ends.
struct ChildsEnd {
    int status = 0;
    std::string room;                      // the room its address space had, in words
    std::optional<long long> killsBefore;  // the kernel's out-of-memory kills before it
};

// The words for a child that failed, from how it ended and what it said.
std::string failureOf(const ChildsEnd& end, const FromChild& received) {
    const int status = end.status;
    if (received.said.find(ranOutOfMemory) != std::string::npos || received.saidOutOfMemory ||
        received.picture == ranOutOfMemory)
        return "Graphviz ran out of memory while laying out the picture (it may take " + end.room +
               "); nothing written";
    const std::optional<long long> killsAfter = outOfMemoryKills();
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && end.killsBefore && killsAfter &&
        *killsAfter > *end.killsBefore)
        return "Graphviz ran out of memory while laying out the picture, and the kernel ended it "
               "(a memory limit, or the machine's memory); nothing written";
    if (WIFSIGNALED(status))
        return "Graphviz crashed while laying out the picture (signal " +
               std::to_string(WTERMSIG(status)) + "); nothing written";
    // A child that failed says why; one ended by its runtime (a sanitizer's report) may not.
    if (!received.picture.empty())
        return received.picture;
    return "Graphviz ended without a picture (status " + std::to_string(WEXITSTATUS(status)) + ")";
}

}  // namespace

bool endsWithParent(pid_t parent) {
    return prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && getppid() == parent;
}

std::string renderInChild(const std::function<std::string()>& work, std::chrono::seconds deadline,
                          const std::string& tooLong) {
    Pipe picture;
    Pipe said;
    ChildsEnd end{0, roomInWords(), outOfMemoryKills()};
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0)
        throw RenderError(std::string("cannot start Graphviz: ") + std::strerror(errno));
    if (child == 0)
        runChild(work, parent, picture, said);
    picture.closeEnd(1);
    said.closeEnd(1);
    FromChild received;
    const bool isInTime = readUntil(picture.readEnd(), said.readEnd(),
                                    std::chrono::steady_clock::now() + deadline, received);
    if (!isInTime)
        kill(child, SIGKILL);
    while (waitpid(child, &end.status, 0) < 0 && errno == EINTR) {
    }
    relay(received);
    if (!isInTime)
        throw RenderError(tooLong);
    if (!WIFEXITED(end.status) || WEXITSTATUS(end.status) != EXIT_SUCCESS)
        throw RenderError(failureOf(end, received));
    return std::move(received.picture);
}
