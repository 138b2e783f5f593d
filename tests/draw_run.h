// scc-draw run beside the test, as a user would run it: its arguments, its standard input, where
// its standard output goes, its folder, its umask and its user, under a watchdog that ends it
// after a minute.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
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
    bool asNobody = false;            // run as the unprivileged user nobody, through setpriv
    std::vector<int> closedStreams;   // standard descriptors the caller leaves closed
    std::vector<int> ignoredSignals;  // signals the caller ignores, as nohup does SIGHUP
};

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
