#include "layout/composed/side_by_side.h"

#include "render/contained.h"
#include "render/output.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace composed {

namespace {

// The boxes are laid out in as many processes as the run may use processors, this one among
// them and mostShares at the most, once they hold sideBySideNodes nodes: below that, starting
// the processes takes about as long as they would save.
constexpr std::size_t mostShares = 8;
constexpr double sideBySideNodes = 1000;

std::size_t processorsToUse() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return 1;
    return std::clamp<std::size_t>(static_cast<std::size_t>(CPU_COUNT(&allowed)), 1, mostShares);
}

// Each process's boxes: the heaviest first, each to the process with the least work so far.
std::vector<std::vector<std::size_t>> sharesOf(const std::vector<double>& weights,
                                               std::size_t shares) {
    std::vector<std::size_t> heaviestFirst(weights.size());
    std::iota(heaviestFirst.begin(), heaviestFirst.end(), 0);
    std::stable_sort(heaviestFirst.begin(), heaviestFirst.end(),
                     [&](std::size_t a, std::size_t b) { return weights[a] > weights[b]; });
    std::vector<std::vector<std::size_t>> dealt(shares);
    std::vector<double> load(shares, 0);
    for (const std::size_t box : heaviestFirst) {
        const auto least =
            static_cast<std::size_t>(std::min_element(load.begin(), load.end()) - load.begin());
        dealt[least].push_back(box);
        load[least] += weights[box];
    }
    return dealt;
}

// Each part of a box's inside, as `visit` takes it: packing and unpacking go through them in
// one order.
template <typename Inside, typename Visit>
void forEachPart(Inside& inside, Visit visit) {
    visit(inside.bounds);
    visit(inside.centres);
    visit(inside.routes);
    visit(inside.exits);
    visit(inside.entries);
    visit(inside.halves);
    visit(inside.strikes);
}

// A box's inside as bytes, and back. Its nodes and edges are the picture's, which every process
// holds at the same addresses, as each was forked from the one that built it.
class Packed {
public:
    template <typename T>
    void put(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void put(const Route& route) {
        put(route.points.size());
        for (const pointf point : route.points)
            put(point);
        for (const std::optional<pointf>& tip : {route.startTip, route.endTip}) {
            put(tip.has_value());
            put(tip.value_or(pointf{0, 0}));
        }
    }
    template <typename Key, typename Value>
    void put(const std::unordered_map<Key, Value>& map) {
        put(map.size());
        for (const auto& [key, value] : map) {
            put(reinterpret_cast<std::uintptr_t>(key));
            put(value);
        }
    }
    void put(std::size_t box, const BoxInside& inside) {
        put(box);
        forEachPart(inside, [&](const auto& part) { put(part); });
    }
    const std::string& all() const { return bytes; }

private:
    std::string bytes;
};

class Unpacked {
public:
    explicit Unpacked(const std::string& bytes) : at(bytes.data()), end(at + bytes.size()) {}
    bool isDone() const { return at == end; }
    template <typename T>
    void take(T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (static_cast<std::size_t>(end - at) < sizeof value)
            throw std::runtime_error("a box's inside came back cut short");
        std::memcpy(&value, at, sizeof value);
        at += sizeof value;
    }
    void take(Route& route) {
        route.points.resize(count());
        for (pointf& point : route.points)
            take(point);
        for (std::optional<pointf>* tip : {&route.startTip, &route.endTip}) {
            bool isThere = false;
            pointf point{};
            take(isThere);
            take(point);
            *tip = isThere ? std::optional<pointf>(point) : std::nullopt;
        }
    }
    template <typename Key, typename Value>
    void take(std::unordered_map<Key, Value>& map) {
        for (std::size_t n = count(); n > 0; --n) {
            std::uintptr_t address = 0;
            take(address);
            Key key = nullptr;
            std::memcpy(&key, &address, sizeof address);
            take(map[key]);
        }
    }
    void take(std::vector<BoxInside>& insides) {
        std::size_t box = 0;
        take(box);
        if (box >= insides.size())
            throw std::runtime_error("a box's inside came back for no box");
        forEachPart(insides[box], [&](auto& part) { take(part); });
    }

private:
    std::size_t count() {
        std::size_t n = 0;
        take(n);
        return n;
    }
    const char* at;
    const char* end;
};

// A process laying out a share of the boxes, its insides sent back down a pipe once all are
// laid out, so that it holds no work up waiting for its reader. It ends with its status, or one
// of these.
class Worker {
    static constexpr int outOfMemoryStatus = 3;
    static constexpr int wordsStatus = 4;

public:
    Worker(const std::vector<std::size_t>& share, const LayOutBox& layOut) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return;
        const pid_t parent = getpid();
        pid = fork();
        if (pid == 0) {
            close(ends[0]);
            run(share, layOut, ends[1], parent);
        }
        close(ends[1]);
        if (pid < 0)
            close(ends[0]);
        else
            readEnd = ends[0];
    }
    // A worker not heard out is stopped: this run has failed, and no process outlives it.
    ~Worker() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            reap();
        }
        if (readEnd >= 0)
            close(readEnd);
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    bool isStarted() const { return pid > 0; }

    // The worker's insides, written into `insides`; false where a layout failed. A worker's
    // failure is this process's: its words are thrown again, and a signal that ended it, as the
    // kernel ends a process out of memory, ends this one, for the run to say what ended it.
    bool collect(std::vector<BoxInside>& insides) {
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
        case EXIT_SUCCESS: break;
        case outOfMemoryStatus: throw std::bad_alloc();
        case wordsStatus: throw std::runtime_error(bytes);
        default: return false;
        }
        Unpacked unpacked(bytes);
        while (!unpacked.isDone())
            unpacked.take(insides);
        return true;
    }

private:
    // A parent gone takes its workers with it.
    [[noreturn]] static void run(const std::vector<std::size_t>& share, const LayOutBox& layOut,
                                 int writeEnd, pid_t parent) {
        if (!endsWithParent(parent))
            _exit(EXIT_FAILURE);
        int status = EXIT_SUCCESS;
        Packed packed;
        std::string sent;
        try {
            for (const std::size_t box : share) {
                const std::optional<BoxInside> inside = layOut(box);
                if (!inside)
                    _exit(EXIT_FAILURE);
                packed.put(box, *inside);
            }
        } catch (const std::bad_alloc&) {
            _exit(outOfMemoryStatus);
        } catch (const std::exception& failure) {
            sent = failure.what();
            status = wordsStatus;
        }
        try {
            writeAll(writeEnd, status == EXIT_SUCCESS ? packed.all() : sent);
        } catch (...) {
            _exit(EXIT_FAILURE);
        }
        _exit(status);
    }

    int reap() {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
        return status;
    }

    pid_t pid = -1;
    int readEnd = -1;
};

bool layOutHere(const std::vector<std::size_t>& share, const LayOutBox& layOut,
                std::vector<BoxInside>& insides) {
    for (const std::size_t box : share) {
        std::optional<BoxInside> inside = layOut(box);
        if (!inside)
            return false;
        insides[box] = std::move(*inside);
    }
    return true;
}

}  // namespace

std::optional<std::vector<BoxInside>> layOutSideBySide(const std::vector<double>& weights,
                                                       const LayOutBox& layOut) {
    std::vector<BoxInside> insides(weights.size());
    const double weight = std::accumulate(weights.begin(), weights.end(), 0.0);
    const std::vector<std::vector<std::size_t>> shares =
        sharesOf(weights, weight < sideBySideNodes ? 1 : processorsToUse());
    std::vector<std::unique_ptr<Worker>> workers;
    for (std::size_t k = 1; k < shares.size(); ++k)
        workers.push_back(std::make_unique<Worker>(shares[k], layOut));
    // A share whose worker could not start is laid out here, as the first.
    for (std::size_t k = 0; k < shares.size(); ++k)
        if ((k == 0 || !workers[k - 1]->isStarted()) && !layOutHere(shares[k], layOut, insides))
            return std::nullopt;
    for (const std::unique_ptr<Worker>& worker : workers)
        if (worker->isStarted() && !worker->collect(insides))
            return std::nullopt;
    return insides;
}

}  // namespace composed
