// The two words every program answers before its own options: exactly one of
// them, alone, is answered; every other command line is left to the program.
#include "base/version_help.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace kavro {
namespace {

struct Answer {
    // Empty when the command line is left to the program; otherwise the status of the answer.
    std::optional<int> status;
    std::string written;
};

// Each call gets a temporary file of its own, so no answer's text can show up in the next.
Answer Ask(std::vector<const char*> words) {
    std::FILE* out = std::tmpfile();
    EXPECT_NE(out, nullptr);
    std::vector<const char*> argv = {"prog"};
    argv.insert(argv.end(), words.begin(), words.end());
    // As for main, a null pointer ends argv and the count leaves it out: {"--help"} makes three
    // entries and a count of 2.
    argv.push_back(nullptr);
    Answer answer;
    answer.status = AnswerVersionOrHelp(static_cast<int>(argv.size()) - 1, argv.data(), "prog",
                                        "Usage: prog THING\n", out);
    // A stream just written to must be repositioned before it is read; this also starts the
    // reading at the first byte.
    std::rewind(out);
    char buffer[256];
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, out);
    answer.written.assign(buffer, got);
    std::fclose(out);
    return answer;
}

TEST(VersionHelpTest, AnswersEachWordAloneWithStatusZero) {
    const Answer version = Ask({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.written, std::string("prog (KAVRO) ") + KAVRO_VERSION + "\n");

    const Answer help = Ask({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.written, "Usage: prog THING\n");
}

TEST(VersionHelpTest, LeavesEveryOtherCommandLineToTheProgram) {
    // Words after the program's name: {} gives a count of 1, {""} a count of 2 with an empty word.
    const std::vector<std::vector<const char*>> lines = {
        {},
        {"--helpx"},
        {"--versio"},
        {"--Help"},
        {"-help"},
        {"/help"},
        {"-h"},
        {"-V"},
        {"--help="},
        {"--help", "-C", "x"},
        {"--version", "--version"},
        {"-C", "--help"},
        {""},
    };
    for (const auto& words : lines) {
        const Answer answer = Ask(words);
        EXPECT_EQ(answer.status, std::nullopt) << (words.empty() ? "(none)" : words.front());
        EXPECT_EQ(answer.written, "");
    }
}

TEST(VersionHelpTest, AnOutputThatCannotBeWrittenIsNoAnswer) {
    // A stream open for reading only refuses every write.
    std::FILE* readOnly = std::fopen("/dev/null", "r");
    ASSERT_NE(readOnly, nullptr);
    const char* argv[] = {"prog", "--version", nullptr};
    // A failed write gives 1, not nullopt, which would mean the word was not recognised.
    EXPECT_EQ(AnswerVersionOrHelp(2, argv, "prog", "", readOnly), 1);
    std::fclose(readOnly);
}

}  // namespace
}  // namespace kavro
