// scc-draw run beside the test, as a user would run it: its arguments, its standard input, where
// its standard output goes, its folder, its umask and its user, under a watchdog that ends it
// after a minute.
#pragma once

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "whole_run.h"

inline std::string caseOutput(const std::string& name) {
    return readFile(std::string(SCC_CASES) + "/" + name + ".out");
}

struct DrawRun {
    int exitStatus = -1;  // -1 when it did not exit by itself
    int signal = 0;       // the signal that ended it, if one did
    std::string output;
    std::string errors;
};

struct DrawSetting {
    std::string standardOutput;  // a file to send standard output to, kept there
    std::string folder;          // the folder to run in
    mode_t umask = 022;
    bool asNobody = false;             // run as the unprivileged user nobody, through setpriv
    std::vector<int> closedStreams;    // standard descriptors the caller leaves closed
    std::vector<int> ignoredSignals;   // signals the caller ignores, as nohup does SIGHUP
    bool withoutUnnamedFiles = false;  // as on a file system that cannot make a file unnamed
    bool onOneProcessor = false;       // as in a container of one processor
};

// Binds the calling process to the first processor that it may run on.
inline void keepToOneProcessor() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        _exit(126);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed))
            continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0)
            _exit(126);
        return;
    }
}

// Refuses every open of a file without a name (O_TMPFILE) as a file system that cannot make one
// refuses it, through a seccomp filter on openat's flags, which glibc's open and the program's
// own calls all go through.
inline void refuseUnnamedFiles() {
    sock_filter refuse[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, __O_TMPFILE, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(refuse)), refuse};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        _exit(126);
}

// Starts scc-draw with `arguments` and `input` on its standard input; the caller waits for it.
inline pid_t startDraw(const std::vector<std::string>& arguments, const std::string& inputPath,
                       const std::string& outputPath, const std::string& errorsPath,
                       const DrawSetting& setting) {
    std::vector<std::string> command;
    if (setting.asNobody)
        command = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    command.push_back(SCC_DRAW);
    command.insert(command.end(), arguments.begin(), arguments.end());
    const OpenFile in(inputPath, O_RDONLY), out(outputPath, O_WRONLY | O_TRUNC),
        errors(errorsPath, O_WRONLY | O_TRUNC);
    return launch(command, {in.fd(), out.fd(), errors.fd()}, [&] {
        if (!setting.folder.empty() && chdir(setting.folder.c_str()) != 0)
            _exit(126);
        umask(setting.umask);
        if (setting.asNobody) {
            // nobody may not read LeakSanitizer's suppressions inside the checkout; the runs as
            // the test's own user check for leaks.
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            unsetenv("LSAN_OPTIONS");
        }
        for (const int fd : setting.closedStreams)
            close(fd);
        for (const int signal : setting.ignoredSignals)
            std::signal(signal, SIG_IGN);
        if (setting.withoutUnnamedFiles)
            refuseUnnamedFiles();
        if (setting.onOneProcessor)
            keepToOneProcessor();
        // The signals that end it with a core dump leave none behind.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        alarm(60);
    });
}

inline void waitForDraw(pid_t child, DrawRun& run) {
    int status = 0;
    waitpid(child, &status, 0);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// Runs scc-draw to its end; its standard output is kept in the result unless `setting` sends it
// elsewhere.
inline DrawRun runDraw(const std::vector<std::string>& arguments, const std::string& input,
                       const DrawSetting& setting = {}) {
    TemporaryFile in, out, errors;
    std::ofstream(in.name(), std::ios::binary) << input;
    chmod(errors.name(), 0666);
    chmod(out.name(), 0666);
    chmod(in.name(), 0644);
    const std::string outputPath =
        setting.standardOutput.empty() ? out.name() : setting.standardOutput;
    DrawRun run;
    waitForDraw(startDraw(arguments, in.name(), outputPath, errors.name(), setting), run);
    if (setting.standardOutput.empty())
        run.output = readFile(out.name());
    run.errors = readFile(errors.name());
    return run;
}
