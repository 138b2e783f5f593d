// A dialogue with the program through pipes, as another program would drive it: every prompt
// must arrive before the answer to it is sent, and each answer must bring the next prompt.

#include <gtest/gtest.h>

#include <string>

#include "running_program.h"

namespace {

TEST(Dialogue, EveryPromptArrivesBeforeItsAnswerIsSent) {
    const std::string edgePrompt =
        "\nEnter 2 vertex IDs (an edge pair), each between 0 and 2 (separated by a space, then "
        "return): ";
    RunningProgram dialogue;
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
