// Where a picture goes, written the way careful Unix tools write their output: a regular file, or
// a new name, through a temporary in its folder, without a name where the file system allows,
// that is put in place once it is whole and that keeps the old file's mode and owner; a symbolic
// link by replacing the file it names; anything else (a device, a FIFO) straight through. Knows
// nothing of pictures.
#pragma once

#include <sys/types.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A write that failed, said as "cannot write NAME: reason".
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Temporary;

class OutputFile {
public:
    // Looks at what `path` names now, and refuses at once what could not be written: a
    // directory, a folder that is missing or closed, a file that the user may not write. A file
    // to be replaced gets its temporary now, which is removed unless write() renames it.
    explicit OutputFile(std::string path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Writes `pieces` there one after the other in full, or leaves the place as it was.
    void write(const std::vector<std::string_view>& pieces) const;

private:
    void writeStraight(const std::vector<std::string_view>& pieces) const;
    void replace(const std::vector<std::string_view>& pieces) const;
    [[noreturn]] void fail(int error) const;

    std::string named;  // as it was given, for messages
    std::string file;   // the file to replace, links followed
    bool isStandardOutput = false;
    bool isStraight = false;
    bool exists = false;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    std::unique_ptr<Temporary> temporary;
};

// Writes `pieces` to standard output one after the other in full.
void writeToStandardOutput(const std::vector<std::string_view>& pieces);

// Says `lines` on standard error, as much of them as it takes: what it cannot take is lost, and
// a reader gone away ends nothing, so that the picture is written whatever becomes of the words.
void sayOnStandardError(std::string_view lines);

// For a child process, which has no temporary of its own: a signal then ends it as it would by
// default, and leaves the parent's temporary to the parent.
void forgetTheTemporary();

// Writes all of `bytes` to `fd`, through interruptions and partial writes, and waits out a
// descriptor that another process left non-blocking until it takes more; scc's writeAll does
// the same. A write that fails throws std::system_error with its errno.
void writeAll(int fd, std::string_view bytes);
void writeAll(int fd, const std::vector<std::string_view>& pieces);

// Waits until `fd` is ready for `events` (POLLIN, POLLOUT), through any signal; false if it
// cannot be waited on. A descriptor that another process shares and made non-blocking answers a
// read or a write with "try again" where it would otherwise wait, and the program waits here.
bool waitUntilReady(int fd, short events);
