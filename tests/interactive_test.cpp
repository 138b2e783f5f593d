// A dialogue with the program through pipes, as another program would drive it: every prompt
// must arrive before the answer to it is sent, and each answer must bring the next prompt.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

class Dialogue {
public:
    Dialogue() {
        signal(SIGPIPE, SIG_IGN);
        int toProgram[2], fromProgram[2];
        if (pipe(toProgram) != 0 || pipe(fromProgram) != 0)
            ADD_FAILURE() << "no pipes";
        child = fork();
        if (child == 0) {
            dup2(toProgram[0], STDIN_FILENO);
            dup2(fromProgram[1], STDOUT_FILENO);
            for (int fd : {toProgram[0], toProgram[1], fromProgram[0], fromProgram[1]})
                close(fd);
            execl(SCC_PROGRAM, SCC_PROGRAM, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toProgram[0]);
        close(fromProgram[1]);
        input = toProgram[1];
        output = fromProgram[0];
    }
    ~Dialogue() {
        if (input >= 0)
            close(input);
        close(output);
        if (child > 0)
            waitpid(child, nullptr, 0);
    }
    Dialogue(const Dialogue&) = delete;
    Dialogue& operator=(const Dialogue&) = delete;

    // What arrives until it ends with `ending`, the output ends, or ten quiet seconds pass.
    std::string readUntil(const std::string& ending) {
        std::string received;
        while (received.size() < ending.size() ||
               received.compare(received.size() - ending.size(), ending.size(), ending) != 0) {
            pollfd ready{output, POLLIN, 0};
            if (poll(&ready, 1, 10000) <= 0)
                break;
            char buffer[4096];
            const ssize_t n = read(output, buffer, sizeof buffer);
            if (n <= 0)
                break;
            received.append(buffer, static_cast<std::size_t>(n));
        }
        return received;
    }

    void type(const std::string& text) {
        ASSERT_EQ(write(input, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    int exitStatus() {
        close(input);
        input = -1;
        int status = 0;
        waitpid(child, &status, 0);
        child = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t child = -1;
    int input = -1;
    int output = -1;
};

TEST(Dialogue, EveryPromptArrivesBeforeItsAnswerIsSent) {
    const std::string edgePrompt =
        "\nEnter 2 vertex IDs (an edge pair), each between 0 and 2 (separated by a space, then return): ";
    Dialogue dialogue;
    EXPECT_EQ(dialogue.readUntil("? "),
              "Directed Graphs - Strongly Connnected Components (Solution) \n"
              " How many nodes do you want in your graph(ex: 10)? ");

    dialogue.type("3\n");
    EXPECT_EQ(dialogue.readUntil("return): "),
              "NOTE: All vertex IDs must be from zero to 2 (inclusive)\n"
              "Enter pairs of ids, or any negative pair of values when done entering pairs\n" +
                  edgePrompt);

    dialogue.type("0 1\n");
    EXPECT_EQ(dialogue.readUntil("return): "),
              "\nAdjacencies: All Vertices and their respective adj lists:\n"
              "0-> 1, \n"
              "1-> \n"
              "2-> \n" +
                  edgePrompt);

    dialogue.type("one\n");
    EXPECT_EQ(dialogue.readUntil("again: "), "That's not an integer - please try again: ");

    dialogue.type("-1 -1\n");
    const std::string rest = dialogue.readUntil("2 : 0\n");
    EXPECT_EQ(rest.substr(0, 35), "\nReady to perform topological sort\n");
    EXPECT_EQ(dialogue.exitStatus(), 0);
}

}  // namespace
