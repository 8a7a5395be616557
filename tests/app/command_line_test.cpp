// The command line: at most one PLACE, kept as the bytes given; anything else the program
// cannot take ends it with status 2 and the usage on standard error, before any window. A bad
// PLACE ends the real program with status 2 and the message on standard error, whether or
// not a display can be reached.

#include "app/command_line.h"
#include "common/temp_dir.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QString>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One row of the parser table: arguments go in, and the status, the place and standard error are
// compared. An empty exitStatus means the program may go on; each row that expects a status
// expects no place.
struct LineCase {
    const char* name;
    std::vector<std::string> arguments; // after the program's name
    std::optional<int> exitStatus;
    std::optional<std::string> place;
    const char* error; // a piece of standard error, "" when nothing may be said
    // Becomes the QLocale handed to the parser. Rows that leave it out run under C, where Qt's
    // part of an error is in English.
    const char* locale = "C";
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of LineCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTest, placeOrStatusAndWhatIsSaid) {
    const LineCase& c = GetParam();
    // Owns the bytes argv points into. The vector must be complete before the first data() is
    // taken: growing it later moves the strings, and a short one keeps its characters inside the
    // moved object.
    std::vector<std::string> words{"tolvane"};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    // A real main gets a null pointer after its last argument, and argc does not count it:
    // {"-style", "fusion"} gives argc 3 and four pointers.
    argv.push_back(nullptr);

    // The capture brackets the parse alone, so the text holds what the parser wrote and nothing
    // from the checks below.
    testing::internal::CaptureStderr();
    const CommandLine line = ParseCommandLine(static_cast<int>(words.size()), argv.data(),
                                              QLocale(QString::fromLatin1(c.locale)));
    const std::string said = testing::internal::GetCapturedStderr();

    // Both sides are optionals, so an expected "no status" differs from a status of 0 as well as
    // from 2.
    EXPECT_EQ(line.exitStatus, c.exitStatus);
    EXPECT_EQ(line.place, c.place);
    // Silence is compared exactly. An error needs only its piece and the usage somewhere in the
    // text, so the order of the two is not checked here.
    if (*c.error == '\0') {
        EXPECT_EQ(said, "");
    } else {
        EXPECT_NE(said.find(c.error), std::string::npos) << said;
        EXPECT_NE(said.find("Использование: tolvane ["), std::string::npos) << said;
    }
}

// The row's name becomes the end of the test's name, so it must be unique in the table and made of
// letters, digits and underscores. In {"-style", "--", "-save"} the "--" is taken as the style's
// value and no longer ends the options, so "-save" is read as an option and refused.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineTest,
    testing::Values(
        LineCase{"noPlace", {}, std::nullopt, std::nullopt, ""},
        LineCase{"onePlace", {"/games/save"}, std::nullopt, "/games/save", ""},
        LineCase{"placeThatLooksLikeAnOption", {"--", "-save"}, std::nullopt, "-save", ""},
        LineCase{"endOfOptionsAsPlace", {"--", "--"}, std::nullopt, "--", ""},
        LineCase{"dashAlone", {"-"}, std::nullopt, "-", ""},
        // "Игра" in Windows-1251, as an archive made on Windows names the folder.
        LineCase{"cp1251Place",
                 {"/games/\xC8\xE3\xF0\xE0"},
                 std::nullopt,
                 "/games/\xC8\xE3\xF0\xE0",
                 ""},
        LineCase{"cp1251PlaceAfterTheEndOfOptions", {"--", "-\xC8"}, std::nullopt, "-\xC8", ""},
        LineCase{"twoPlaces", {"/games/one", "/games/two"}, 2, std::nullopt, "не больше одной"},
        LineCase{"twoPlacesAfterTheEndOfOptions",
                 {"--", "/games/one", "-two"},
                 2,
                 std::nullopt,
                 "не больше одной"},
        LineCase{"unknownOption",
                 {"--no-such-option"},
                 2,
                 std::nullopt,
                 "tolvane: Unknown option 'no-such-option'.\n"},
        // Qt's own options, in the forms Qt takes, are left for QApplication; a value is
        // never a PLACE, whatever it looks like.
        LineCase{"qtStyle", {"-style", "fusion"}, std::nullopt, std::nullopt, ""},
        LineCase{"qtStyleJoined", {"-style=fusion"}, std::nullopt, std::nullopt, ""},
        LineCase{"qtStyleTwoDashes", {"--style", "fusion"}, std::nullopt, std::nullopt, ""},
        LineCase{"qtPlatformThenPlace",
                 {"-platform", "offscreen", "/games/save"},
                 std::nullopt,
                 "/games/save",
                 ""},
        LineCase{"placeThenQtDisplay",
                 {"/games/save", "-display", ":1"},
                 std::nullopt,
                 "/games/save",
                 ""},
        LineCase{"qtReverseAndStyle",
                 {"-reverse", "-style", "fusion", "/games/save"},
                 std::nullopt,
                 "/games/save",
                 ""},
        LineCase{"qtValueThatEndsOptions",
                 {"-style", "--", "-save"},
                 2,
                 std::nullopt,
                 "tolvane: Unknown option 'save'.\n"},
        LineCase{"twoPlacesAroundQtOption",
                 {"/games/one", "-platform", "xcb", "/games/two"},
                 2,
                 std::nullopt,
                 "не больше одной"},
        LineCase{"qtStyleWithoutValue",
                 {"-style"},
                 2,
                 std::nullopt,
                 "tolvane: Missing value after '-style'.\n"},
        LineCase{"qtReverseWithValue",
                 {"-reverse=1"},
                 2,
                 std::nullopt,
                 "tolvane: Unexpected value after '-reverse'.\n"},
        // Under a Russian locale Qt's part of an error is said in Qt's Russian.
        LineCase{"ruUnknownOption",
                 {"--no-such-option"},
                 2,
                 std::nullopt,
                 "tolvane: Неизвестный параметр «no-such-option».\n",
                 "ru_RU.UTF-8"},
        LineCase{"ruUnknownOptions",
                 {"--bogus", "-x"},
                 2,
                 std::nullopt,
                 "tolvane: Неизвестные параметры: bogus, x.\n",
                 "ru"},
        LineCase{"ruMissingValue",
                 {"/games/save", "-display"},
                 2,
                 std::nullopt,
                 "tolvane: Отсутствует значение после «-display».\n",
                 "ru_RU"},
        LineCase{"ruUnexpectedValue",
                 {"--version=2"},
                 2,
                 std::nullopt,
                 "tolvane: Неожиданное значение после «--version».\n",
                 "ru_RU.UTF-8"},
        LineCase{"ruTwoPlaces",
                 {"/games/one", "/games/two"},
                 2,
                 std::nullopt,
                 "не больше одной",
                 "ru_RU.UTF-8"},
        LineCase{"ruQtOptions",
                 {"-platform", "offscreen", "-reverse", "/games/save"},
                 std::nullopt,
                 "/games/save",
                 "",
                 "ru_RU.UTF-8"},
        LineCase{"posixUnknownOption",
                 {"--bogus"},
                 2,
                 std::nullopt,
                 "tolvane: Unknown option 'bogus'.\n",
                 "POSIX"},
        LineCase{"englishUnknownOption",
                 {"--bogus"},
                 2,
                 std::nullopt,
                 "tolvane: Unknown option 'bogus'.\n",
                 "en_US.UTF-8"}),
    [](const auto& row) { return std::string(row.param.name); });

// One start of the real program with a PLACE it must refuse. The rows vary the window system
// settings and the kind of bad place.
struct ExitCase {
    const char* name;
    const char* platform; // QT_QPA_PLATFORM; nullptr: unset
    const char* display;  // DISPLAY; nullptr: unset
    // Passed as the single argument and also appended to error in the expected line, so the
    // message must repeat these bytes unchanged, even when they are not valid UTF-8.
    std::string place;    // relative to the program's working folder
    const char* error;    // the message before the place
};

void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << c.name;
}

struct Ended {
    // The value also stays -1 when no pipe could be made, so a run that never started cannot match
    // an expected status of 2.
    int status = -1;  // the exit status; -1: killed by a signal or still running after 30 s
    std::string said; // standard error
};

// Runs the installed program's binary in folder with only the environment given.
Ended RunProgram(const std::string& folder, const std::string& place,
                 std::vector<std::string> environment) {
    int err[2];
    // Close-on-exec keeps the pipe's own descriptors out of the program. The copy dup2 makes on
    // descriptor 2 does not inherit the flag, so standard error stays connected.
    if (::pipe2(err, O_CLOEXEC) != 0) {
        return {};
    }
    // Points into the by-value environment, which lives until the function returns. Handed to
    // execve, it replaces the whole environment, so the DISPLAY or LANG of the test run cannot
    // leak into the program.
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    std::string program = TOLVANE_PROGRAM;
    std::string argument = place;
    char* argv[] = {program.data(), argument.data(), nullptr};
    const pid_t child = ::fork();
    // The child makes plain system calls and leaves through _exit, which skips the exit handlers
    // and buffered output copied from the test process. 127 is the shell's status for a command
    // that could not be run and cannot be mistaken for 2.
    if (child == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        // The folder is changed before execve, so a relative place such as "missing" is looked up
        // there; a relative program path would be too.
        if (::chdir(folder.c_str()) != 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 ||
            ::dup2(err[1], 2) < 0) {
            ::_exit(127);
        }
        ::execve(program.c_str(), argv, envp.data());
        ::_exit(127);
    }
    ::close(err[1]);
    // The parent's write end has to be closed by now. While it is open, the pipe never reaches end
    // of file and the loop below would run into its deadline.
    Ended ended;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    char buffer[4096];
    for (;;) {
        pollfd readable{err[0], POLLIN, 0};
        // Tested on each turn, and a turn waits at most 200 ms in poll, so a hung program is
        // killed shortly after 30 seconds. The text read until then is kept for the failure
        // message.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            break;
        }
        // Zero is a timeout and a negative result a failed or interrupted wait; both go back to
        // the deadline check.
        if (::poll(&readable, 1, 200) <= 0) {
            continue;
        }
        const ssize_t n = ::read(err[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero means that every write end is closed, usually because the program has ended. Other
        // read errors end the loop too, and the exit status is still collected.
        if (n <= 0) {
            break;
        }
        // The chunk has no terminating null, so its length is passed. Appending also joins a UTF-8
        // letter split between two reads.
        ended.said.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(err[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // WEXITSTATUS has a meaning only after a normal exit. A child killed by a signal, the
    // deadline's SIGKILL included, gives -1.
    ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ended;
}

class BadPlaceExitTest : public testing::TestWithParam<ExitCase> {};

TEST_P(BadPlaceExitTest, endsWithStatus2AndSaysWhy) {
    const ExitCase& c = GetParam();
    TempDir dir;
    // An existing ordinary file, for the row whose place is there but is of the wrong kind.
    // "missing" is deliberately not created.
    WriteBytes(dir.File("notes.txt"), "");
    // Home and settings point into the temporary folder, away from those of whoever runs the test.
    // The config folder is not created, so finding it at the end means that the program wrote
    // there.
    std::vector<std::string> environment{"HOME=" + dir.File("home"),
                                         "XDG_CONFIG_HOME=" + dir.File("config"), "LANG=C.UTF-8"};
    // A null pointer leaves the variable out altogether, which is not the same as setting it to an
    // empty string.
    if (c.platform != nullptr) {
        environment.push_back(std::string("QT_QPA_PLATFORM=") + c.platform);
    }
    if (c.display != nullptr) {
        environment.push_back(std::string("DISPLAY=") + c.display);
    }

    const Ended ended = RunProgram(dir.Path().string(), c.place, environment);

    EXPECT_EQ(ended.status, 2) << ended.said;
    EXPECT_NE(ended.said.find(std::string("tolvane: ") + c.error + c.place + "\n"),
              std::string::npos)
        << ended.said;
    EXPECT_FALSE(std::filesystem::exists(dir.File("config"))) << "a bad place wrote settings";
}

// Three rows share the place "missing" and differ only in platform and DISPLAY. Qt aborts when its
// platform plugin cannot start, so a program that built its QApplication before checking PLACE
// would end by a signal, with -1 instead of 2.
INSTANTIATE_TEST_SUITE_P(
    Table, BadPlaceExitTest,
    testing::Values(ExitCase{"missingNoWindowSystem", nullptr, nullptr, "missing",
                             "Нет такой папки или файла: "},
                    ExitCase{"missingXcbWithoutDisplay", "xcb", nullptr, "missing",
                             "Нет такой папки или файла: "},
                    ExitCase{"missingXcbDisplayGone", "xcb", ":65000", "missing",
                             "Нет такой папки или файла: "},
                    ExitCase{"neitherXcbWithoutDisplay", "xcb", nullptr, "notes.txt",
                             "Это не папка игры и не файл JOURNAL.HTM или TOLVANE.DAT: "},
                    ExitCase{"missingCp1251NameXcbWithoutDisplay", "xcb", nullptr,
                             "\xC8\xE3\xF0\xE0", "Нет такой папки или файла: "}),
    [](const auto& row) { return std::string(row.param.name); });

// The real program takes its language from the environment as the C library does: LC_ALL,
// then LC_MESSAGES, then LANG.
struct LanguageCase {
    const char* name;
    // Added to the two folder variables and nothing else, so a locale variable not named in the
    // row is truly unset.
    std::vector<std::string> environment;
    // The line without the "tolvane: " before it and the line break after it; the test adds both.
    const char* said;
};

void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.name;
}

class UnknownOptionLanguageTest : public testing::TestWithParam<LanguageCase> {};

TEST_P(UnknownOptionLanguageTest, programSaysQtsPartInTheLocalesLanguage) {
    const LanguageCase& c = GetParam();
    TempDir dir;
    std::vector<std::string> environment{"HOME=" + dir.File("home"),
                                         "XDG_CONFIG_HOME=" + dir.File("config")};
    environment.insert(environment.end(), c.environment.begin(), c.environment.end());

    const Ended ended = RunProgram(dir.Path().string(), "--bogus", environment);

    EXPECT_EQ(ended.status, 2);
    // rfind with position 0 can match only at the start, so this is a prefix test: nothing may
    // come before the error, and the usage must follow on the next line. The usage is in Russian
    // even where Qt's part is in English.
    EXPECT_EQ(ended.said.rfind(std::string("tolvane: ") + c.said + "\nИспользование: ", 0), 0u)
        << ended.said;
}

// The rows pair variables that disagree: LC_ALL=C with LANG=ru_RU.UTF-8 must give English,
// LC_ALL=ru_RU with LANG=C Russian. With none set the C locale applies, hence English.
INSTANTIATE_TEST_SUITE_P(
    Table, UnknownOptionLanguageTest,
    testing::Values(
        LanguageCase{"lang", {"LANG=ru_RU.UTF-8"}, "Неизвестный параметр «bogus»."},
        LanguageCase{"lcAll", {"LC_ALL=ru_RU", "LANG=C"}, "Неизвестный параметр «bogus»."},
        LanguageCase{"lcAllOverLang", {"LC_ALL=C", "LANG=ru_RU.UTF-8"}, "Unknown option 'bogus'."},
        LanguageCase{"lcMessages",
                     {"LC_MESSAGES=ru_RU.UTF-8", "LANG=C.UTF-8"},
                     "Неизвестный параметр «bogus»."},
        LanguageCase{"english", {"LANG=en_US.UTF-8"}, "Unknown option 'bogus'."},
        LanguageCase{"none", {}, "Unknown option 'bogus'."}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
