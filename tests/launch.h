// The one way the tests start a program: its command line, the descriptors its standard streams
// come from and go to, and whatever the child should change about itself before the program
// takes over (a folder, a umask, a limit, an alarm). Every other descriptor is closed, so that
// the child holds no end of a pipe the test is waiting on.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

struct StandardStreams {
    int input = -1;  // -1 keeps the test's own
    int output = -1;
    int errors = -1;
};

inline pid_t launch(const std::vector<std::string>& command, StandardStreams streams,
                    const std::function<void()>& beforeExec = {}) {
    const pid_t child = fork();
    if (child != 0)
        return child;
    const int targets[] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
    const int sources[] = {streams.input, streams.output, streams.errors};
    for (int i = 0; i < 3; ++i)
        if (sources[i] >= 0)
            dup2(sources[i], targets[i]);
    closefrom(3);
    if (beforeExec)
        beforeExec();
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// A file opened for a child's standard stream, closed again in the test.
class OpenFile {
public:
    OpenFile(const std::string& name, int flags)
        : descriptor(open(name.c_str(), flags | O_CLOEXEC)) {}
    ~OpenFile() {
        if (descriptor >= 0)
            close(descriptor);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd() const { return descriptor; }

private:
    int descriptor;
};
