// The built program running beside the test, driven through pipes as another program would drive
// it, under a watchdog: every few milliseconds while the test waits, the child's resident memory
// is read from /proc, its peak kept, and the child killed once it passes a ceiling, so that a
// program that runs away fails its test instead of filling the machine.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "launch.h"

class RunningProgram {
public:
    static constexpr long memoryCeilingKiB = 1L << 20;  // 1 GiB

    RunningProgram() {
        signal(SIGPIPE, SIG_IGN);
        int toProgram[2], fromProgram[2];
        if (pipe(toProgram) != 0 || pipe(fromProgram) != 0)
            ADD_FAILURE() << "no pipes";
        child = launch({SCC_PROGRAM}, {toProgram[0], fromProgram[1]});
        close(toProgram[0]);
        close(fromProgram[1]);
        input = toProgram[1];
        output = fromProgram[0];
    }
    ~RunningProgram() {
        if (input >= 0)
            close(input);
        close(output);
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // What arrives until it ends with `ending`, the output ends, or `patience` passes quietly.
    std::string readUntil(const std::string& ending,
                          std::chrono::milliseconds patience = std::chrono::seconds(10)) {
        std::string received;
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (received.size() < ending.size() ||
               received.compare(received.size() - ending.size(), ending.size(), ending) != 0) {
            if (std::chrono::steady_clock::now() >= deadline || !watch())
                break;
            pollfd ready{output, POLLIN, 0};
            if (poll(&ready, 1, pollMilliseconds) == 0)
                continue;
            char buffer[4096];
            const ssize_t n = read(output, buffer, sizeof buffer);
            if (n <= 0)
                break;
            received.append(buffer, static_cast<std::size_t>(n));
        }
        return received;
    }

    // Keeps watching for a while without reading.
    void watchFor(std::chrono::milliseconds period) {
        const auto end = std::chrono::steady_clock::now() + period;
        while (std::chrono::steady_clock::now() < end && watch())
            usleep(pollMilliseconds * 1000);
    }

    void type(const std::string& text) {
        ASSERT_EQ(write(input, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // Closes the program's input and waits for it to end; -1 unless it exited by itself.
    int exitStatus() {
        close(input);
        input = -1;
        int status = 0;
        waitpid(child, &status, 0);
        child = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    long peakResidentKiB() const { return peakKiB; }
    bool wasKilledByWatchdog() const { return killedByWatchdog; }

private:
    static constexpr int pollMilliseconds = 2;

    // Samples the child's resident memory; false once it is gone or has been stopped for it.
    bool watch() {
        if (child <= 0 || killedByWatchdog)
            return false;
        std::ifstream status("/proc/" + std::to_string(child) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.compare(0, 6, "VmRSS:") == 0)
                peakKiB = std::max(peakKiB, std::stol(line.substr(6)));
        }
        if (peakKiB > memoryCeilingKiB) {
            kill(child, SIGKILL);
            killedByWatchdog = true;
            ADD_FAILURE() << "killed past " << memoryCeilingKiB << " KiB resident";
            return false;
        }
        return true;
    }

    pid_t child = -1;
    int input = -1;
    int output = -1;
    long peakKiB = 0;
    bool killedByWatchdog = false;
};
