// Where scc-draw writes its picture (-o), for every kind of place a user names, each made fresh in
// the test's own folder: what the run ends with, what the place is and holds afterwards, and that
// nothing is left beside it. And signals in the middle of a long layout, a name as long as a
// folder takes, and closed standard streams.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "draw/draw_run.h"
#include "render/contained.h"
#include "render/render.h"

namespace {

const std::string older = "an older picture\n";
const std::string svgStart = "<?xml";
// What a name without a format ending gets, as standard output does.
const std::string dotStart = "digraph scc {";

bool isRoot() { return geteuid() == 0; }

mode_t typeOf(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

mode_t permissionsOf(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

void writeFile(const std::string& path, const std::string& text, mode_t mode) {
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
}

using Maker = std::function<std::string(const TemporaryFolder& folder)>;
using Check = std::function<void(const TemporaryFolder& folder, const DrawRun& run)>;

// A character device in the folder, like the machine's /dev/null (minor 3) or /dev/full (7).
Maker characterDevice(const char* name, unsigned minor) {
    return [=](const TemporaryFolder& f) {
        mknod(f.file(name).c_str(), S_IFCHR | 0666, makedev(1, minor));
        return f.file(name);
    };
}

// The entry `name` is still of `type` afterwards.
Check staysA(mode_t type, const char* name) {
    return [=](const TemporaryFolder& f, const DrawRun&) { EXPECT_EQ(typeOf(f.file(name)), type); };
}

// run.svg holds the picture, with the permissions `mode`.
Check isThePictureWithMode(mode_t mode) {
    return [=](const TemporaryFolder& f, const DrawRun&) {
        EXPECT_EQ(readFile(f.file("run.svg")).compare(0, 5, svgStart), 0);
        EXPECT_EQ(permissionsOf(f.file("run.svg")), mode);
    };
}

// run.svg is still a link, and picture.svg, which it names, holds the picture.
void linkStaysAndItsFileIsThePicture(const TemporaryFolder& f, const DrawRun&) {
    EXPECT_EQ(typeOf(f.file("run.svg")), static_cast<mode_t>(S_IFLNK));
    EXPECT_EQ(readFile(f.file("picture.svg")).compare(0, 5, svgStart), 0);
}

struct Target {
    const char* what;
    Maker make;  // makes the place in the folder and gives the name to pass to -o
    DrawSetting setting;
    int status;
    std::string errors;  // with NAME for the name given to -o
    Check check;         // looks at the place afterwards
    std::vector<std::string> entriesAfter;
    bool needsRoot = false;
};

std::string withName(std::string text, const std::string& name) {
    const std::size_t at = text.find("NAME");
    return at == std::string::npos ? text : text.replace(at, 4, name);
}

TEST(OutputTarget, EveryKindOfPlaceIsWrittenAsCarefulToolsWriteIt) {
    DrawSetting asNobody;
    asNobody.asNobody = true;
    const Target targets[] = {
        {"a new name, under umask 022",
         [](const TemporaryFolder& f) { return f.file("run.svg"); },
         {},
         0,
         "",
         isThePictureWithMode(0644),
         {"run.svg"}},
        {"a regular file, which keeps its mode",
         [](const TemporaryFolder& f) {
             writeFile(f.file("run.svg"), older, 0640);
             return f.file("run.svg");
         },
         {},
         0,
         "",
         isThePictureWithMode(0640),
         {"run.svg"}},
        {"another user's file, replaced by root, which keeps its owner and group",
         [](const TemporaryFolder& f) {
             writeFile(f.file("run.svg"), older, 0664);
             EXPECT_EQ(chown(f.file("run.svg").c_str(), 65534, 65534), 0);
             return f.file("run.svg");
         },
         {},
         0,
         "",
         [](const TemporaryFolder& f, const DrawRun& run) {
             isThePictureWithMode(0664)(f, run);
             struct stat status {};
             ASSERT_EQ(stat(f.file("run.svg").c_str(), &status), 0);
             EXPECT_EQ(status.st_uid, 65534u);
             EXPECT_EQ(status.st_gid, 65534u);
         },
         {"run.svg"},
         true},
        {"a name with a dot in its folder, the format from its ending",
         [](const TemporaryFolder&) { return "./run.png"; },
         {},
         0,
         "",
         [](const TemporaryFolder& f, const DrawRun&) {
             EXPECT_EQ(readFile(f.file("run.png")).compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
         },
         {"run.png"}},
        {"a file read-only for an unprivileged user, who may not replace it",
         [](const TemporaryFolder& f) {
             chmod(f.name().c_str(), 0777);
             writeFile(f.file("run.svg"), older, 0444);
             return f.file("run.svg");
         },
         asNobody,
         1,
         "scc-draw: cannot write NAME: Permission denied\n",
         [](const TemporaryFolder& f, const DrawRun&) {
             EXPECT_EQ(readFile(f.file("run.svg")), older);
             EXPECT_EQ(permissionsOf(f.file("run.svg")), 0444u);
         },
         {"run.svg"},
         true},
        {"a name without an ending, which gets DOT",
         [](const TemporaryFolder& f) { return f.file("picture"); },
         {},
         0,
         "",
         [](const TemporaryFolder& f, const DrawRun&) {
             EXPECT_EQ(readFile(f.file("picture")).compare(0, dotStart.size(), dotStart), 0);
         },
         {"picture"}},
        {"/dev/null and /dev/stdout for an unprivileged user, DOT without an ending",
         [](const TemporaryFolder&) { return "/dev/stdout"; },
         asNobody,
         0,
         "",
         [](const TemporaryFolder&, const DrawRun& run) {
             EXPECT_EQ(run.output.compare(0, dotStart.size(), dotStart), 0);
         },
         {},
         true},
        {"a symbolic link, which stays, the file it names replaced",
         [](const TemporaryFolder& f) {
             writeFile(f.file("picture.svg"), older, 0644);
             symlink("picture.svg", f.file("run.svg").c_str());
             return f.file("run.svg");
         },
         {},
         0,
         "",
         linkStaysAndItsFileIsThePicture,
         {"picture.svg", "run.svg"}},
        {"a dangling symbolic link, the file it names made",
         [](const TemporaryFolder& f) {
             symlink("picture.svg", f.file("run.svg").c_str());
             return f.file("run.svg");
         },
         {},
         0,
         "",
         linkStaysAndItsFileIsThePicture,
         {"picture.svg", "run.svg"}},
        {"a character device that takes anything, written straight through",
         characterDevice("null", 3),
         {},
         0,
         "",
         staysA(S_IFCHR, "null"),
         {"null"},
         true},
        {"a character device that is always full",
         characterDevice("full", 7),
         {},
         1,
         "scc-draw: cannot write NAME: No space left on device\n",
         staysA(S_IFCHR, "full"),
         {"full"},
         true},
        {"a directory",
         [](const TemporaryFolder& f) {
             mkdir(f.file("pictures").c_str(), 0755);
             return f.file("pictures");
         },
         {},
         1,
         "scc-draw: cannot write NAME: Is a directory\n",
         staysA(S_IFDIR, "pictures"),
         {"pictures"}},
        {"a missing folder",
         [](const TemporaryFolder& f) { return f.file("missing/run.svg"); },
         {},
         1,
         "scc-draw: cannot write NAME: No such file or directory\n",
         [](const TemporaryFolder&, const DrawRun&) {},
         {}},
    };
    for (const Target& target : targets) {
        SCOPED_TRACE(target.what);
        if (target.needsRoot && !isRoot()) {
            std::cout << "not tried without root: " << target.what << '\n';
            continue;
        }
        TemporaryFolder folder;
        const std::string name = target.make(folder);
        DrawSetting setting = target.setting;
        setting.folder = folder.name();
        const DrawRun run = runDraw({"-o", name}, caseOutput("worked_run"), setting);
        EXPECT_EQ(run.exitStatus, target.status);
        EXPECT_EQ(run.errors, withName(target.errors, name));
        target.check(folder, run);
        std::vector<std::string> entries = folder.entries();
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(entries, target.entriesAfter);
    }
}

// A FIFO with a reader on its other end gets the picture as it is written, and stays a FIFO; one
// whose name has no ending gets DOT.
TEST(OutputTarget, AFifoIsWrittenStraightThrough) {
    for (const auto& [name, start] :
         {std::pair{"run.svg", svgStart}, std::pair{"pipe", dotStart}}) {
        SCOPED_TRACE(name);
        TemporaryFolder folder;
        const std::string fifo = folder.file(name);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
        std::string received;
        std::thread reader([&] { received = readFile(fifo); });
        const DrawRun run = runDraw({"-o", fifo}, caseOutput("worked_run"));
        reader.join();
        EXPECT_EQ(run.exitStatus, 0) << run.errors;
        EXPECT_EQ(received.compare(0, start.size(), start), 0);
        EXPECT_EQ(typeOf(fifo), static_cast<mode_t>(S_IFIFO));
        EXPECT_EQ(folder.entries(), std::vector<std::string>{name});
    }
}

// While one stands, the test is the subreaper of what it starts: a process whose parent dies comes
// to the test rather than to init, so that the test sees every one left behind.
class Subreaper {
public:
    Subreaper() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~Subreaper() {
        for (const pid_t left : livingChildren())
            kill(left, SIGKILL);
        reapEnded();
        prctl(PR_SET_CHILD_SUBREAPER, 0);
    }
    Subreaper(const Subreaper&) = delete;
    Subreaper& operator=(const Subreaper&) = delete;

    // The children that still run once those ended are reaped, waiting up to `patience` for them.
    static std::vector<pid_t> livingChildren(std::chrono::milliseconds patience = {}) {
        const auto until = std::chrono::steady_clock::now() + patience;
        std::vector<pid_t> living;
        do {
            reapEnded();
            living.clear();
            for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
                const std::string name = entry.path().filename();
                if (name.find_first_not_of("0123456789") != std::string::npos)
                    continue;
                std::ifstream status(entry.path() / "status");
                for (std::string line; std::getline(status, line);)
                    if (line == "PPid:\t" + std::to_string(getpid()))
                        living.push_back(std::stoi(name));
            }
            if (living.empty())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < until);
        return living;
    }

private:
    static void reapEnded() {
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
    }
};

// Whether `parent` has a child yet, from the kernel's list of them.
bool hasChild(pid_t parent) {
    std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                           "/children");
    pid_t child = 0;
    return static_cast<bool>(children >> child);
}

// The files that `process` holds open in `folder` without a name: a file made with O_TMPFILE,
// which /proc shows as "FOLDER/#INODE (deleted)".
int unnamedFilesHeld(pid_t process, const std::string& folder) {
    int unnamed = 0;
    const std::string deleted = " (deleted)";
    for (const auto& fd :
         std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(fd.path(), error);
        unnamed += !error && target.rfind(folder + "/#", 0) == 0 &&
                   target.size() > deleted.size() &&
                   target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0;
    }
    return unnamed;
}

// A layout long enough to interrupt: 900 isolated vertices, each a box of its own, take dot
// seconds laid out whole (composed, a fraction of one), into a folder of its own. The temporary is
// made before the layout starts, and the layout runs in Graphviz's child: once the child is
// there, a signal comes in the middle.
struct LayoutInProgress {
    TemporaryFolder folder;
    TemporaryFile in, out, errors;
    pid_t child = -1;

    explicit LayoutInProgress(const DrawSetting& setting = {}) {
        static const std::string transcript = runProgram("900\n-1 -1\n").output;
        std::ofstream(in.name(), std::ios::binary) << transcript;
        child = startDraw({"--layout=whole", "-o", folder.file("run.svg")}, in.name(), out.name(),
                          errors.name(), setting);
        for (int wait = 0; wait < 1000 && !hasChild(child); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    DrawRun endsAfter(int signal) const {
        kill(child, signal);
        DrawRun run;
        waitForDraw(child, run);
        run.errors = readFile(errors.name());
        return run;
    }
};

// Every signal that ends a program by default and comes from outside it, the terminal's, a
// timer's, a limit's, a reader's gone away or another program's, and SIGKILL, which no handler
// sees: the run ends with that signal, and its temporary, which has no name, and its Graphviz
// child are gone.
TEST(OutputTarget, ASignalDuringTheLayoutLeavesNothingBehind) {
    const Subreaper subreaper;
    for (const int signal :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF,
          SIGPIPE, SIGIO, SIGABRT, SIGRTMIN, SIGRTMAX, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        LayoutInProgress layout;
        ASSERT_EQ(unnamedFilesHeld(layout.child, layout.folder.name()), 1)
            << "no unnamed temporary while it lays out";
        ASSERT_EQ(layout.folder.entries(), std::vector<std::string>());
        const DrawRun run = layout.endsAfter(signal);
        EXPECT_EQ(run.signal, signal);
        EXPECT_EQ(layout.folder.entries(), std::vector<std::string>());
        EXPECT_EQ(Subreaper::livingChildren(std::chrono::seconds(1)), std::vector<pid_t>());
    }
}

// Where the file system cannot make a file without a name, the temporary is named beside the
// target while the layout runs, a signal that a handler sees removes it, and a run that ends
// renames it into place, over an older picture and as a new name alike.
TEST(OutputTarget, WithoutUnnamedFilesTheTemporaryIsNamedAndStillLeavesNothing) {
    DrawSetting setting;
    setting.withoutUnnamedFiles = true;
    LayoutInProgress layout(setting);
    const std::vector<std::string> entries = layout.folder.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].rfind(".scc-draw-", 0), 0u);
    EXPECT_EQ(unnamedFilesHeld(layout.child, layout.folder.name()), 0);
    EXPECT_EQ(layout.endsAfter(SIGTERM).signal, SIGTERM);
    EXPECT_EQ(layout.folder.entries(), std::vector<std::string>());

    const std::string picture = runDraw({"-T", "svg"}, caseOutput("worked_run")).output;
    for (const bool hasOlder : {false, true}) {
        SCOPED_TRACE(hasOlder ? "over an older picture" : "as a new name");
        TemporaryFolder folder;
        if (hasOlder)
            std::ofstream(folder.file("run.svg")) << older;
        const DrawRun run =
            runDraw({"-o", folder.file("run.svg")}, caseOutput("worked_run"), setting);
        EXPECT_EQ(run.exitStatus, 0) << run.errors;
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"run.svg"});
        EXPECT_TRUE(readFile(folder.file("run.svg")) == picture);
    }
}

// SIGKILL, which no handler sees, at any moment of a short run to a new name, its commit among
// them: afterwards the folder holds nothing, or the whole picture and nothing beside it. (An older
// picture is replaced through a name of the temporary's own, linked and renamed over it in two
// calls, where only a SIGKILL between them would leave that name.)
TEST(OutputTarget, AKillAtAnyMomentLeavesNothingOrTheWholePicture) {
    const std::string transcript = caseOutput("worked_run");
    const std::string picture = runDraw({"-T", "svg"}, transcript).output;
    TemporaryFile in, out, errors;
    std::ofstream(in.name(), std::ios::binary) << transcript;
    TemporaryFolder folder;
    const auto start = std::chrono::steady_clock::now();
    runDraw({"-o", folder.file("run.svg")}, transcript);
    const auto runTakes = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    std::mt19937 random(37);
    std::uniform_int_distribution<long long> moment(0, runTakes.count() * 6 / 5);
    int whole = 0;
    for (int run = 0; run < 100; ++run) {
        std::filesystem::remove(folder.file("run.svg"));
        const pid_t child =
            startDraw({"-o", folder.file("run.svg")}, in.name(), out.name(), errors.name(), {});
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        kill(child, SIGKILL);
        DrawRun ended;
        waitForDraw(child, ended);
        const std::vector<std::string> entries = folder.entries();
        if (entries.empty())
            continue;
        EXPECT_EQ(entries, std::vector<std::string>{"run.svg"}) << "run " << run;
        EXPECT_TRUE(readFile(folder.file("run.svg")) == picture) << "run " << run;
        ++whole;
    }
    // Some kills came after the commit, so that the test saw both ends.
    EXPECT_GT(whole, 0);
    EXPECT_LT(whole, 100);
}

// A parent killed the moment its Graphviz child appears takes the child with it, however late
// the child comes to ask for that: the two share one busy core, so that the child may run long
// after the parent is gone.
TEST(GraphvizsChild, NeverOutlivesItsParentKilledAsItStarts) {
    const std::string transcript = runProgram("900\n-1 -1\n").output;
    TemporaryFile in, out, errors;
    std::ofstream(in.name(), std::ios::binary) << transcript;
    TemporaryFolder folder;
    cpu_set_t oneCore;
    CPU_ZERO(&oneCore);
    CPU_SET(0, &oneCore);
    std::atomic<bool> isBusy{true};
    std::thread busy([&] {
        sched_setaffinity(0, sizeof oneCore, &oneCore);
        while (isBusy) {
        }
    });
    const Subreaper subreaper;
    std::mt19937 random(2027);
    std::uniform_int_distribution<int> microseconds(0, 40000);
    int orphans = 0;
    for (int run = 0; run < 200 && orphans == 0; ++run) {
        const std::vector<std::string> command = {SCC_DRAW, "--layout=whole", "-o",
                                                  folder.file("run.svg"), in.name()};
        const OpenFile input(in.name(), O_RDONLY), output(out.name(), O_WRONLY | O_TRUNC),
            said(errors.name(), O_WRONLY | O_TRUNC);
        const pid_t parent = launch(command, {input.fd(), output.fd(), said.fd()}, [&] {
            sched_setaffinity(0, sizeof oneCore, &oneCore);
            alarm(60);
        });
        // Now and then the parent dies a little before its fork, or a little after it.
        const auto patience = run % 4 == 0 ? std::chrono::microseconds(microseconds(random))
                                           : std::chrono::microseconds(std::chrono::minutes(1));
        const auto until = std::chrono::steady_clock::now() + patience;
        bool hasEnded = false;
        while (!hasChild(parent) && !hasEnded && std::chrono::steady_clock::now() < until)
            hasEnded = waitpid(parent, nullptr, WNOHANG) == parent;
        if (!hasEnded) {
            kill(parent, SIGKILL);
            waitpid(parent, nullptr, 0);
        }
        orphans = static_cast<int>(Subreaper::livingChildren(std::chrono::seconds(1)).size());
        EXPECT_EQ(orphans, 0) << "run " << run;
    }
    isBusy = false;
    busy.join();
}

// The processes that `parent` has started, from the kernel's list of them.
std::vector<pid_t> childrenOf(pid_t parent) {
    std::ifstream list("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                       "/children");
    std::vector<pid_t> children;
    for (pid_t child = 0; list >> child;)
        children.push_back(child);
    return children;
}

// The clock ticks of processor time that `process` has used, none once it is gone.
std::optional<long> cpuTicksOf(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return std::nullopt;
    // The fields after the name in parentheses: state, then ten more, then user and system.
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    std::string field;
    for (int skipped = 0; skipped < 11 && fields >> field; ++skipped) {
    }
    long user = 0, system = 0;
    if (!(fields >> user >> system))
        return std::nullopt;
    return user + system;
}

// Stops each of `workers` once it has used two clock ticks, and so is surely at its work, looking
// at all of them in turn so that none finishes while another is waited for.
void stopAtTheirWork(std::vector<pid_t> workers) {
    for (int wait = 0; wait < 10000 && !workers.empty(); ++wait) {
        const auto stopped = std::remove_if(workers.begin(), workers.end(), [](pid_t worker) {
            const std::optional<long> ticks = cpuTicksOf(worker);
            if (ticks && *ticks < 2)
                return false;
            if (ticks)
                kill(worker, SIGSTOP);
            return true;
        });
        workers.erase(stopped, workers.end());
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

// A run killed while its work is shared out to processes takes every one of them with it,
// however it is ended: Graphviz's child, and the workers that the child started, whether they lay
// boxes out (eight boxes) or draw a share of one large box's routes (one box). The workers are
// stopped before the run is killed, once each has been at its work for a while, so that none can
// end by finishing its work in the meantime.
TEST(GraphvizsChild, ItsWorkersNeverOutliveTheRun) {
    struct Case {
        int components;
        int vertices;
    };
    for (const Case& shape : {Case{8, 200}, Case{1, 1200}}) {
        SCOPED_TRACE(std::to_string(shape.components) + " of " + std::to_string(shape.vertices));
        std::string input = std::to_string(shape.components * shape.vertices) + "\n";
        std::mt19937 random(7);
        const auto vertexOf = [&](int component) {
            return std::to_string(component * shape.vertices +
                                  static_cast<int>(random() % shape.vertices));
        };
        for (int component = 0; component < shape.components; ++component)
            for (int pair = 0; pair < 2 * shape.vertices; ++pair)
                input += vertexOf(component) + " " + vertexOf(component) + "\n";
        const std::string transcript = runProgram(input + "-1 -1\n").output;
        TemporaryFile in, out, errors;
        std::ofstream(in.name(), std::ios::binary) << transcript;
        TemporaryFolder folder;
        const Subreaper subreaper;
        for (const int signal : {SIGKILL, SIGTERM}) {
            SCOPED_TRACE(strsignal(signal));
            const pid_t run =
                startDraw({"--layout=composed", "-o", folder.file("run.svg"), in.name()}, in.name(),
                          out.name(), errors.name(), {});
            std::vector<pid_t> workers;
            for (int wait = 0; wait < 20000 && workers.empty(); ++wait) {
                for (const pid_t child : childrenOf(run))
                    workers = childrenOf(child);
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            EXPECT_FALSE(workers.empty()) << "no worker was seen";
            stopAtTheirWork(workers);
            kill(run, signal);
            DrawRun ended;
            waitForDraw(run, ended);
            EXPECT_EQ(ended.signal, signal);
            EXPECT_EQ(Subreaper::livingChildren(std::chrono::seconds(1)), std::vector<pid_t>());
            EXPECT_EQ(folder.entries(), std::vector<std::string>());
        }
    }
}

// Under nohup the caller ignores SIGHUP, and scc-draw must go on ignoring it: the picture is
// written as if nothing had come.
TEST(OutputTarget, ASignalTheCallerIgnoresStaysIgnored) {
    DrawSetting setting;
    setting.ignoredSignals = {SIGHUP};
    LayoutInProgress layout(setting);
    const DrawRun run = layout.endsAfter(SIGHUP);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(layout.folder.entries(), std::vector<std::string>{"run.svg"});
    EXPECT_EQ(readFile(layout.folder.file("run.svg")).compare(0, svgStart.size(), svgStart), 0);
}

// Graphviz lays out and renders in a child: its crash (an edge's minimum length that this
// Graphviz takes past its arrays) and a layout past its deadline are each one line and status 1,
// with the older picture as it was and nothing beside it. The 1,100 boxes take dot 9 s alone,
// and a loaded machine longer: a run that ends within 6 s of its start has not waited for them,
// however slowly it started.
TEST(OutputTarget, GraphvizsCrashAndALayoutPastItsTimeLeaveTheOlderPicture) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer reports the child's crash itself, in lines of its own";
#endif
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::string transcript;
        std::string problem;
    };
    const Case cases[] = {
        {"a crash",
         {"-Eminlen=100000"},
         caseOutput("worked_run"),
         "Graphviz crashed while laying out the picture (signal 11); nothing written"},
        {"past the deadline",
         {"--layout=whole", "--layout-seconds", "1"},
         runProgram("1100\n-1 -1\n").output,
         "the layout took more than 1 s; --map draws the components instead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        std::ofstream(folder.file("run.svg")) << older;
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"-o", folder.file("run.svg")});
        const auto start = std::chrono::steady_clock::now();
        const DrawRun run = runDraw(arguments, c.transcript);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
        EXPECT_EQ(run.exitStatus, 1);
        const std::string lastLine =
            run.errors.substr(run.errors.rfind('\n', run.errors.size() - 2) + 1);
        EXPECT_EQ(lastLine, "scc-draw: " + c.problem + "\n") << run.errors;
        EXPECT_EQ(readFile(folder.file("run.svg")), older);
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"run.svg"});
    }
}

// The child that Graphviz runs in has an address space of its own, a few GiB past what it
// starts with: it is refused 5 GiB and takes 1, which a machine's overcommit would both grant
// untouched. What Graphviz writes on standard error itself is said as its own, and its "out of
// memory" names the bound, whatever ends the child after it.
TEST(GraphvizsChild, HasAMemoryBoundOfItsOwnAndItsWordsAreThePrograms) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer ends a process whose allocation fails, in lines of its own";
#endif
    const auto triesToTake = [](std::size_t gibibytes) {
        return [gibibytes] {
            void* const taken = std::malloc(gibibytes << 30);
            std::free(taken);
            return std::string(taken != nullptr ? "taken" : "refused");
        };
    };
    const auto sayAndCrash = [] {
        std::fputs("out of memory\n", stderr);
        std::fflush(stderr);
        std::raise(SIGSEGV);
        return std::string();
    };
    struct Case {
        const char* what;
        std::function<std::string()> work;
        std::string result;
        std::string said;
    };
    const std::string ranOut =
        "Graphviz ran out of memory while laying out the picture (it may "
        "take 4 GiB); nothing written";
    const auto failsToAllocate = []() -> std::string { throw std::bad_alloc(); };
    const Case cases[] = {
        {"1 GiB", triesToTake(1), "taken", ""},
        {"5 GiB", triesToTake(5), "refused", ""},
        {"Graphviz's own words", sayAndCrash, ranOut, "scc-draw: Graphviz: out of memory\n"},
        {"an allocation of the program's own", failsToAllocate, ranOut, ""},
    };
    const auto resultOf = [](const std::function<std::string()>& work) {
        try {
            return renderInChild(work, std::chrono::seconds(10), "too long");
        } catch (const RenderError& error) {
            return std::string(error.what());
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        const std::string result = resultOf(c.work);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        EXPECT_EQ(result, c.result);
    }

    // A limit already in force above the bound leaves the bound to hold.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    rlimit higher = before;
    higher.rlim_cur = std::min<rlim_t>(before.rlim_max, rlim_t{64} << 30);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &higher), 0);
    EXPECT_EQ(resultOf(triesToTake(5)), "refused");
    setrlimit(RLIMIT_AS, &before);

    // Under a lower limit already in force (ulimit -v), the words name the room that it leaves.
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    ASSERT_TRUE(statm >> pages);
    rlimit lower = before;
    lower.rlim_cur = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{300} << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &lower), 0);
    testing::internal::CaptureStderr();
    const std::string result = resultOf(sayAndCrash);
    testing::internal::GetCapturedStderr();
    setrlimit(RLIMIT_AS, &before);
    const std::string prefix =
        "Graphviz ran out of memory while laying out the picture (it may take ";
    ASSERT_EQ(result.compare(0, prefix.size(), prefix), 0) << result;
    const int room = std::atoi(result.c_str() + prefix.size());
    EXPECT_GT(room, 280) << result;
    EXPECT_LE(room, 300) << result;
    EXPECT_EQ(result.substr(result.find(')') - 3), "MiB); nothing written");
}

// A flood of Graphviz's words is said up to a mebibyte, in whole lines, and the rest counted:
// held whole, it would cost the run more memory than its picture.
TEST(GraphvizsChild, AFloodOfWordsIsSaidInPartAndTheRestCounted) {
    constexpr int lines = 200000;
    const auto flood = [] {
        for (int line = 0; line < lines; ++line)
            std::fprintf(stderr, "warning %d of a flood\n", line);
        std::fflush(stderr);
        return std::string("the picture");
    };
    testing::internal::CaptureStderr();
    const std::string result = renderInChild(flood, std::chrono::seconds(60), "too long");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, "the picture");
    std::istringstream saidLines(said);
    int kept = 0;
    std::string line;
    while (std::getline(saidLines, line) &&
           line == "scc-draw: Graphviz: warning " + std::to_string(kept) + " of a flood")
        ++kept;
    EXPECT_GT(kept, 10000);
    EXPECT_EQ(line, "scc-draw: Graphviz said " + std::to_string(lines - kept) +
                        " more lines, passed over");
    EXPECT_FALSE(std::getline(saidLines, line)) << line;
    EXPECT_LT(said.size(), std::size_t{2} << 20);
}

// The most resident memory that `process` has held so far, from the kernel's count.
std::size_t peakResidentBytes(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string name; status >> name;) {
        std::size_t kibibytes = 0;
        if (name == "VmHWM:" && status >> kibibytes)
            return kibibytes << 10;
    }
    return 0;
}

// A page whose values make it large, 300 vertices each with a tooltip of 120,000 characters,
// is held once by the program, as Graphviz's child hands it over, while it is checked and
// written: at its peak the program holds little more than the page itself.
TEST(ProgramsMemory, HoldsALargePageOnceWhileItIsCheckedAndWritten) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's shadow memory is resident too";
#endif
    TemporaryFolder folder;
    TemporaryFile in, out, errors;
    std::ofstream(in.name(), std::ios::binary) << runProgram("300\n-1 -1\n").output;
    const pid_t child = startDraw(
        {"--steps", "-Ntooltip=" + std::string(120000, 'a'), "-o", folder.file("run.html")},
        in.name(), out.name(), errors.name(), {});
    // The count goes with the process's memory as it ends: it is read until then, and it only
    // grows, while the page is held from its arrival through its check to its writing.
    std::size_t peak = 0;
    for (siginfo_t ended{};
         waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         ended.si_pid == 0;
         std::this_thread::sleep_for(std::chrono::milliseconds(2)))
        peak = std::max(peak, peakResidentBytes(child));
    DrawRun run;
    waitForDraw(child, run);
    ASSERT_EQ(run.exitStatus, 0) << readFile(errors.name());
    const std::size_t page = std::filesystem::file_size(folder.file("run.html"));
    ASSERT_GT(page, std::size_t{30} << 20);
    EXPECT_LT(peak, page + page / 4 + (std::size_t{32} << 20)) << "page " << page;
    EXPECT_GT(peak, page) << "the page was never seen held";
}

// A name as long as a folder takes: the temporary beside it must fit too.
TEST(OutputTarget, TheLongestNameAFolderTakesIsWritten) {
    TemporaryFolder folder;
    const std::string name = std::string(251, 'p') + ".svg";
    const DrawRun run = runDraw({"-o", folder.file(name)}, caseOutput("worked_run"));
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{name});
}

// Standard error whose reader has gone away, as in (scc-draw ... 2>&1 >/dev/null) | true: the
// words are lost and the run ends as it would have, a Graphviz warning's picture written, a
// transcript cut short refused with status 1, not ended by SIGPIPE.
TEST(StandardStreams, AReaderOfStandardErrorGoneAwayEndsNothing) {
    struct Case {
        const char* what;
        std::string transcript;
        int status;
        bool isWritten;
    };
    const Case cases[] = {
        {"a warning", caseOutput("worked_run"), 0, true},
        {"a refusal", caseOutput("worked_run").substr(0, 900), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        TemporaryFile in;
        std::ofstream(in.name(), std::ios::binary) << c.transcript;
        int errors[2];
        ASSERT_EQ(pipe2(errors, O_CLOEXEC), 0);
        close(errors[0]);
        const OpenFile input(in.name(), O_RDONLY), output("/dev/null", O_WRONLY);
        const pid_t child = launch({SCC_DRAW, "-o", folder.file("c.svg"), "-Nshape=foo"},
                                   {input.fd(), output.fd(), errors[1]}, [] { alarm(60); });
        close(errors[1]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        EXPECT_EQ(folder.entries(),
                  c.isWritten ? std::vector<std::string>{"c.svg"} : std::vector<std::string>{});
    }
}

// With a standard descriptor closed, a file scc-draw opens would take its number: a temporary
// given standard error's would receive the program's notices. The picture stays whole, and a
// closed standard output still fails.
TEST(OutputTarget, ClosedStandardStreamsTakeNoFilesPlace) {
    TemporaryFolder folder;
    // A colour Graphviz does not know, of which scc-draw tells on standard error.
    const std::vector<std::string> arguments = {"-Ecolor=nosuchcolour", "-T", "svg"};
    const DrawRun told = runDraw(arguments, caseOutput("worked_run"));
    ASSERT_NE(told.errors, "");
    DrawSetting closedErrors;
    closedErrors.closedStreams = {STDERR_FILENO};
    std::vector<std::string> toFile = arguments;
    toFile.insert(toFile.end(), {"-o", folder.file("run.svg")});
    EXPECT_EQ(runDraw(toFile, caseOutput("worked_run"), closedErrors).exitStatus, 0);
    EXPECT_TRUE(readFile(folder.file("run.svg")) == told.output)
        << "the picture holds more than itself";

    // Standard error on a full device, made in the folder: the word about the colour is lost,
    // the picture is not.
    if (isRoot()) {
        const std::string full = characterDevice("full", 7)(folder);
        ASSERT_EQ(typeOf(full), S_IFCHR);
        TemporaryFile in, out;
        std::ofstream(in.name(), std::ios::binary) << caseOutput("worked_run");
        std::vector<std::string> toOther = arguments;
        toOther.insert(toOther.end(), {"-o", folder.file("past_full_errors.svg")});
        DrawRun run;
        waitForDraw(startDraw(toOther, in.name(), out.name(), full, {}), run);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_TRUE(readFile(folder.file("past_full_errors.svg")) == told.output);
    }

    DrawSetting closedOutput;
    closedOutput.closedStreams = {STDOUT_FILENO};
    const DrawRun dot = runDraw({}, caseOutput("worked_run"), closedOutput);
    EXPECT_EQ(dot.exitStatus, 1);
    EXPECT_EQ(dot.errors, "scc-draw: cannot write to standard output: Bad file descriptor\n");
}

// A parent that shares its pipes may have made them non-blocking: standard input fed in two
// parts a second apart, and standard output a pipe of one page read slowly, so that reads and
// writes meet "try again" and must wait. The page that arrives is the one a run on files writes.
TEST(StandardStreams, NonBlockingPipesAreWaitedOnAndLoseNothing) {
    const std::string transcript = caseOutput("worked_run");
    const std::string expected = runDraw({"--steps"}, transcript).output;
    ASSERT_GT(expected.size(), 16384u);
    int input[2];
    int output[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    fcntl(input[0], F_SETFL, fcntl(input[0], F_GETFL) | O_NONBLOCK);
    fcntl(output[1], F_SETPIPE_SZ, 4096);
    fcntl(output[1], F_SETFL, fcntl(output[1], F_GETFL) | O_NONBLOCK);
    const pid_t child = launch({SCC_DRAW, "--steps"}, {input[0], output[1]}, [] { alarm(60); });
    close(input[0]);
    close(output[1]);
    // A program that took the pause for the end has gone when the rest comes: the write fails
    // rather than end the test.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    std::thread feeder([&] {
        const std::size_t half = transcript.size() / 2;
        const bool first = write(input[1], transcript.data(), half) == static_cast<ssize_t>(half);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const bool rest =
            first && write(input[1], transcript.data() + half, transcript.size() - half) ==
                         static_cast<ssize_t>(transcript.size() - half);
        EXPECT_TRUE(rest);
        close(input[1]);
    });
    std::string received;
    char buffer[1000];
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;) {
        received.append(buffer, static_cast<std::size_t>(n));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    feeder.join();
    close(output[0]);
    std::signal(SIGPIPE, previous);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected) << "the page differs";
}

}  // namespace
