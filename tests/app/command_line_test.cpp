// The command line: at most one PLACE; anything else the program cannot take ends it with
// status 2 and the usage on standard error, before any window.

#include "app/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct LineCase {
    const char* name;
    std::vector<std::string> arguments; // after the program's name
    std::optional<int> exitStatus;
    std::optional<std::string> place;
    const char* error; // a piece of standard error, "" when nothing may be said
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTest, placeOrStatusAndWhatIsSaid) {
    const LineCase& c = GetParam();
    std::vector<std::string> words{"tolvane"};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    testing::internal::CaptureStderr();
    const CommandLine line = ParseCommandLine(static_cast<int>(words.size()), argv.data());
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_EQ(line.exitStatus, c.exitStatus);
    EXPECT_EQ(line.place ? std::optional<std::string>(line.place->toStdString()) : std::nullopt,
              c.place);
    if (*c.error == '\0') {
        EXPECT_EQ(said, "");
    } else {
        EXPECT_NE(said.find(c.error), std::string::npos) << said;
        EXPECT_NE(said.find("Использование: tolvane ["), std::string::npos) << said;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineTest,
    testing::Values(
        LineCase{"noPlace", {}, std::nullopt, std::nullopt, ""},
        LineCase{"onePlace", {"/games/save"}, std::nullopt, "/games/save", ""},
        LineCase{"placeThatLooksLikeAnOption", {"--", "-save"}, std::nullopt, "-save", ""},
        LineCase{"twoPlaces", {"/games/one", "/games/two"}, 2, std::nullopt, "не больше одной"},
        LineCase{"twoPlacesAfterTheEndOfOptions",
                 {"--", "/games/one", "-two"},
                 2,
                 std::nullopt,
                 "не больше одной"},
        LineCase{"unknownOption", {"--no-such-option"}, 2, std::nullopt, "no-such-option"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
