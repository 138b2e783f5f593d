#include "render/output.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

namespace {

[[noreturn]] void failWith(int error) { throw std::system_error(error, std::generic_category()); }

// The temporary being written, which a signal that ends the program removes before the program
// ends as the signal would have ended it. The handler touches only these two.
char temporaryName[PATH_MAX + 1];
volatile std::sig_atomic_t hasTemporary = 0;

// Every signal that ends a process by default and may come from outside it: from the terminal,
// another process, a timer or a limit. A fault of the program's own (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGTRAP, SIGSYS) is left to the runtime, and to the sanitizers' reports.
std::vector<int> removalSignals() {
    std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM,   SIGUSR1, SIGUSR2,
                                SIGALRM, SIGXCPU, SIGXFSZ,   SIGVTALRM, SIGPROF, SIGPIPE,
                                SIGIO,   SIGPWR,  SIGSTKFLT, SIGABRT};
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        signals.push_back(signal);
    return signals;
}

sigset_t setOf(const std::vector<int>& signals) {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : signals)
        sigaddset(&set, signal);
    return set;
}

extern "C" void removeTemporaryAndEnd(int signal) {
    if (hasTemporary != 0)
        unlink(temporaryName);
    // Delivered again once this handler returns, which unblocks it, and then it ends the program.
    (void)std::signal(signal, SIG_DFL);
    (void)std::raise(signal);
}

}  // namespace

void forgetTheTemporary() { hasTemporary = 0; }

namespace {

// Removes the temporary on every removal signal, except one the caller ignores (as nohup makes
// SIGHUP ignored), which stays ignored.
void removeTemporaryOnSignals() {
    const std::vector<int> signals = removalSignals();
    struct sigaction removal {};
    removal.sa_handler = removeTemporaryAndEnd;
    removal.sa_mask = setOf(signals);
    for (const int signal : signals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            sigaction(signal, &removal, nullptr);
    }
}

// Holds the removal signals back while a temporary comes into being or goes, so that none lands
// between the file and the record of it.
class SignalsHeld {
public:
    SignalsHeld() {
        const sigset_t held = setOf(removalSignals());
        sigprocmask(SIG_BLOCK, &held, &before);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before{};
};

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The temporary's name in the folder of `file`: short and fixed, so that it fits the folder's
// name limit however long the file's own name is.
std::string temporaryBeside(const std::string& file) {
    return folderOf(file) + "/.scc-draw-XXXXXX";
}

}  // namespace

// A temporary file beside `file`. Where the file system can make it without a name (O_TMPFILE),
// it gets its name only once it is whole, so that no kill, not even one that no handler sees (a
// SIGKILL, a memory limit's), leaves it behind. Elsewhere it is named, and removed when it goes
// unless it was renamed into place, and removed too if a signal ends the program while it is
// there.
class Temporary {
public:
    explicit Temporary(const std::string& file) {
        const std::string name = temporaryBeside(file);
        if (name.size() >= PATH_MAX)
            failWith(ENAMETOOLONG);
        removeTemporaryOnSignals();
        if (!openUnnamed(folderOf(file)))
            openNamed(name);
    }
    ~Temporary() {
        if (descriptor >= 0)
            close(descriptor);
        const SignalsHeld held;
        if (hasTemporary != 0)
            unlink(temporaryName);
        hasTemporary = 0;
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    int fd() const { return descriptor; }

    // Closes the temporary and puts it in place as `file`.
    void moveTo(const std::string& file) {
        const SignalsHeld held;
        const bool isInPlace = isUnnamed && linkTo(file);
        const int closed = close(descriptor);
        descriptor = -1;
        if (closed != 0)
            failWith(errno);
        if (!isInPlace && std::rename(temporaryName, file.c_str()) != 0)
            failWith(errno);
        hasTemporary = 0;
    }

private:
    // An unnamed file is linked through /proc, which is how a process without privileges may
    // give a name to a file it holds open; without /proc it cannot be named, so it is not made.
    bool openUnnamed(const std::string& folder) {
        if (access(selfDescriptors, X_OK) != 0)
            return false;
        descriptor = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        isUnnamed = descriptor >= 0;
        return isUnnamed;
    }

    void openNamed(const std::string& name) {
        const SignalsHeld held;
        keepName(name);
        descriptor = mkstemp(temporaryName);
        if (descriptor < 0)
            failWith(errno);
        hasTemporary = 1;
    }

    // Gives the unnamed file a name, which is removed again if what follows fails: a new `file`
    // is the name, and nothing is left at any moment (true). A file that is there is replaced as
    // a named temporary replaces it: the unnamed file is linked beside it, to be renamed over it
    // with the signals still held (false).
    bool linkTo(const std::string& file) const {
        const std::string self = selfDescriptors + std::to_string(descriptor);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, file.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            keepName(file);
            hasTemporary = 1;
            return true;
        }
        if (errno != EEXIST)
            failWith(errno);
        const std::string stem = folderOf(file) + "/.scc-draw-" + std::to_string(getpid()) + "-";
        for (int tries = 0;; ++tries) {
            const std::string name = stem + std::to_string(tries);
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                keepName(name);
                hasTemporary = 1;
                return false;
            }
            if (errno != EEXIST || tries == maxTries)
                failWith(errno);
        }
    }

    // The name that a signal's handler removes, from where the handler finds it. A name that
    // the system took fits it, since it holds a whole path.
    static void keepName(const std::string& name) {
        const std::size_t length = std::min(name.size(), sizeof temporaryName - 1);
        std::memcpy(temporaryName, name.data(), length);
        temporaryName[length] = '\0';
    }

    static constexpr const char* selfDescriptors = "/proc/self/fd/";
    static constexpr int maxTries = 100;
    int descriptor = -1;
    bool isUnnamed = false;
};

bool waitUntilReady(int fd, short events) {
    pollfd stream{fd, events, 0};
    int ready = 0;
    while ((ready = poll(&stream, 1, -1)) < 0 && errno == EINTR) {
    }
    return ready == 1;
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitUntilReady(fd, POLLOUT))
            continue;
        if (written < 0)
            failWith(errno);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void writeAll(int fd, const std::vector<std::string_view>& pieces) {
    for (const std::string_view piece : pieces)
        writeAll(fd, piece);
}

namespace {

// The name that a chain of symbolic links ends at, for a chain whose end does not exist yet.
std::string endOfLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {};
        if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            return path;
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t size = readlink(path.c_str(), target.data(), PATH_MAX);
        if (size < 0)
            failWith(errno);
        const std::string named(target.data(), static_cast<std::size_t>(size));
        path = named[0] == '/' ? named : folderOf(path).append("/").append(named);
    }
    failWith(ELOOP);
}

mode_t permissionsOfNewFiles() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(std::string path) : named(std::move(path)) {
    try {
        struct stat status {};
        if (stat(named.c_str(), &status) == 0) {
            if (S_ISDIR(status.st_mode))
                failWith(EISDIR);
            // /dev/stdout and its kind name what standard output already holds open, which a
            // user may not be allowed to open anew (a pipe of another user's shell).
            struct stat standardOutput {};
            isStandardOutput = fstat(STDOUT_FILENO, &standardOutput) == 0 &&
                               standardOutput.st_dev == status.st_dev &&
                               standardOutput.st_ino == status.st_ino;
            if (isStandardOutput)
                return;
            isStraight = !S_ISREG(status.st_mode);
            if (isStraight)
                return;
            exists = true;
            mode = status.st_mode & 07777;
            owner = status.st_uid;
            group = status.st_gid;
            // The file that the name stands for, through any links, /dev/stdout's among them.
            char* const real = realpath(named.c_str(), nullptr);
            if (real == nullptr)
                failWith(errno);
            file = real;
            std::free(real);
            // As cp does: a file that its owner made read-only for this user is not replaced.
            if (faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0)
                failWith(errno);
        } else if (errno == ENOENT) {
            file = endOfLinks(named);
            mode = permissionsOfNewFiles();
        } else {
            failWith(errno);
        }
        // Made now, so that a folder that cannot take it is said before a long layout.
        temporary = std::make_unique<Temporary>(file);
        // The owner and group stay where the process may keep them; elsewhere they become the
        // user's, as for any file the user writes anew. The mode comes after, since a change
        // of owner clears the set-user-ID bit.
        if (exists && fchown(temporary->fd(), owner, group) != 0)
            (void)fchown(temporary->fd(), static_cast<uid_t>(-1), group);
        if (fchmod(temporary->fd(), mode) != 0)
            failWith(errno);
    } catch (const std::system_error& error) {
        fail(error.code().value());
    }
}

OutputFile::~OutputFile() = default;

void OutputFile::write(const std::vector<std::string_view>& pieces) const {
    try {
        if (isStandardOutput)
            writeAll(STDOUT_FILENO, pieces);
        else if (isStraight)
            writeStraight(pieces);
        else
            replace(pieces);
    } catch (const std::system_error& error) {
        fail(error.code().value());
    }
}

void OutputFile::writeStraight(const std::vector<std::string_view>& pieces) const {
    const int fd = open(named.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        failWith(errno);
    try {
        writeAll(fd, pieces);
    } catch (const std::system_error&) {
        close(fd);
        throw;
    }
    if (close(fd) != 0)
        failWith(errno);
}

void OutputFile::replace(const std::vector<std::string_view>& pieces) const {
    writeAll(temporary->fd(), pieces);
    temporary->moveTo(file);
}

void OutputFile::fail(int error) const {
    throw OutputError("cannot write " + named + ": " + std::strerror(error));
}

void writeToStandardOutput(const std::vector<std::string_view>& pieces) {
    try {
        writeAll(STDOUT_FILENO, pieces);
    } catch (const std::system_error& error) {
        throw OutputError(std::string("cannot write to standard output: ") +
                          std::strerror(error.code().value()));
    }
}

void sayOnStandardError(std::string_view lines) {
    // A write to a reader gone away raises SIGPIPE, which would end the program before its
    // picture is written: the signal is held back for the write, and taken if the write raised
    // it, unless one had come from outside already.
    sigset_t pipeSignal;
    sigset_t before;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    sigset_t pending;
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    try {
        writeAll(STDERR_FILENO, lines);
    } catch (const std::system_error&) {
    }
    const timespec atOnce{};
    if (!wasPending)
        sigtimedwait(&pipeSignal, nullptr, &atOnce);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}
