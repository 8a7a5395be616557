/*
 * Checks the line splitter, the trimmer and the file reading built on them against fixed inputs.
 * One table of byte strings and expected lines drives two tests, the first splitting text in
 * memory and the second reading the same bytes from a file in small pieces, so both ways must
 * agree. The file tests share a fixture that gives each test a folder of its own. Several of them
 * set a read hook, which shows whether reading began or changes the file in the middle of it.
 */
#include "common/fifo_guard.h"
#include "core/exceptions.h"
#include "core/text_lines.h"
#include "core/trim.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& bytes) {
    TStringList list;
    list.SetText(bytes);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        out.emplace_back(list[i]);
    }
    return out;
}

struct SplitCase {
    // Becomes part of both the test's name and a temporary file's name, so it has to be unique in
    // the table and made of letters, digits and underscores, the characters GoogleTest accepts.
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

// GoogleTest finds this by argument-dependent lookup and so shows a row by its name when a test
// fails.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

class LineSplitting : public testing::TestWithParam<SplitCase> {};

TEST_P(LineSplitting, givesTheLinesOfTheTable) {
    EXPECT_EQ(Lines(GetParam().bytes), GetParam().lines);
}

// The same lines read from a file a few bytes at a time, so that every line end, CR LF and
// NUL of the table falls on every place in a piece, and a line outgrows its piece.
TEST_P(LineSplitting, givesTheSameLinesReadFromAFileInPieces) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("tolvane-pieces-" + std::string(GetParam().name) + "-" +
                       std::to_string(testing::UnitTest::GetInstance()->random_seed()));
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before ReadLines opens it. Binary mode keeps CR and LF as the table gives them.
    std::ofstream(path, std::ios::binary) << GetParam().bytes;
    // In pieces of 2, "a\r\nb" arrives as "a\r" and "\nb", and the LF must still count as part of
    // the end already seen. In pieces of 5, "nulAfterHeldLine" splits after "bc" and again after
    // "defgh", so its NUL opens the third piece.
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, kLinePieceSize}) {
        std::vector<std::string> lines;
        ReadLines(
            path.string(), [&lines](std::string_view line) { lines.emplace_back(line); }, piece);
        EXPECT_EQ(lines, GetParam().lines) << "pieces of " << piece << " bytes";
    }
    std::filesystem::remove(path);
}

using namespace std::string_literals;

// CR, LF and CR LF each end a line, and a NUL ends the whole text but keeps the line begun before
// it. Thus "\r\n\n\r" holds three ends and gives three empty lines. Rows with a NUL need the s
// suffix: a plain literal would be cut at the NUL on its way into std::string.
const SplitCase kSplitCases[] = {
    {"empty", "", {}},
    {"crEnds", "a\rb\r", {"a", "b"}},
    {"lfEnds", "a\nb\n", {"a", "b"}},
    {"crLfIsOneEnd", "a\r\nb\r\n", {"a", "b"}},
    {"lfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
    {"crCr", "a\r\rb", {"a", "", "b"}},
    {"lfLf", "a\n\nb", {"a", "", "b"}},
    {"lastLineWithoutEnd", "a\r\nb", {"a", "b"}},
    {"finalEndAddsNoLine", "a\r\n", {"a"}},
    {"twoFinalEnds", "a\r\n\r\n", {"a", ""}},
    {"lineEndsOnly", "\r\n\n\r", {"", "", ""}},
    {"everyEndInTurn", "a\rb\nc\r\n\rd\n\ne\r\r\nf", {"a", "b", "c", "", "d", "", "e", "", "f"}},
    {"nulEndsText", "a\r\nb\0c\r\nd"s, {"a", "b"}},
    {"nulAtLineStartAddsNoLine", "a\r\n\0b"s, {"a"}},
    {"nulFirst", "\0abc"s, {}},
    // Read in pieces, the NUL is the first byte after a line held over from the piece before.
    {"nulAfterHeldLine", "a\r\nbcdefgh\0i\r\nj"s, {"a", "bcdefgh"}},
    {"nulAfterLongHeldLine", std::string(40, 'x') + "\0y\r\nz"s, {std::string(40, 'x')}},
    {"blanksKept", " a \t\r\n", {" a \t"}},
    {"lineLongerThanAPiece", std::string(40, 'x') + "\r\ny", {std::string(40, 'x'), "y"}},
};

INSTANTIATE_TEST_SUITE_P(Table, LineSplitting, testing::ValuesIn(kSplitCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Trim, removesControlBytesAndBlanksFromBothEndsOnly) {
    EXPECT_EQ(Trim(" \t\x01 a b \x1F\x20"), "a b");
    // Where char is signed these bytes are negative, so a plain comparison with the blank would
    // strip them from the ends.
    EXPECT_EQ(Trim("\xA0\xC0 \xA0"), "\xA0\xC0 \xA0"); // no-break space and Cyrillic stay
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(""), "");
}

class TextFile : public testing::Test {
protected:
    // Set while the fixture is constructed, when GoogleTest already knows the current test, so the
    // test's name can be part of the path.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("tolvane-lines-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override {
        // The hooks hold references to locals of the test body, which are gone by now, so none may
        // stay set for a later read.
        SetTextFileReadHook(nullptr);
        std::filesystem::remove_all(dir);
    }
    // Each call overwrites the same file, which is closed again before its path is returned.
    std::string Write(const std::string& bytes) {
        const auto path = (dir / "JOURNAL.HTM").string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(TextFile, loadsLinesOfAFile) {
    TStringList list;
    list.LoadFromFile(Write("one\r\ntwo\r\n"));
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list[1], "two");
}

TEST_F(TextFile, missingFileRaisesFileOpenErrorNamingIt) {
    TStringList list;
    const std::string name = (dir / "NONE.HTM").string();
    try {
        list.LoadFromFile(name);
        FAIL() << "no exception";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + name);
    }
}

// Anything but a regular file is refused at once, before a byte is read: a folder, a FIFO
// nobody writes (opening it for reading would wait for a writer), devices that never end.
TEST_F(TextFile, notARegularFileRaisesFileOpenErrorAtOnce) {
    const std::string fifo = (dir / "fifo").string();
    FifoGuard guard(fifo);
    ASSERT_TRUE(guard.Made());
    bool read = false;
    // The flag stays false only if each refusal comes before the hook would be called.
    SetTextFileReadHook([&read] { read = true; });
    for (const std::string& name : {dir.string(), fifo, std::string("/dev/zero")}) {
        TStringList list;
        EXPECT_THROW(list.LoadFromFile(name), EFOpenError) << name;
    }
    EXPECT_FALSE(guard.TimedOut()) << "opening the FIFO waited for a writer";
    EXPECT_FALSE(read);
}

TEST_F(TextFile, fileLargerThanTheListTakesIsRefusedByItsSize) {
    const std::string path = Write("");
    bool read = false;
    SetTextFileReadHook([&read] { read = true; });
    std::filesystem::resize_file(path, TStringList::kMaxFileSize + 1); // sparse: no disk used
    TStringList list;
    EXPECT_THROW(list.LoadFromFile(path), EFOpenError);
    EXPECT_FALSE(read);

    // The same list and hook now meet a file of three bytes. That the flag turns true here proves
    // the hook works, so its silence above came from the refusal.
    std::filesystem::resize_file(path, 3);
    list.LoadFromFile(path);
    EXPECT_TRUE(read);
}

TEST_F(TextFile, fileChangedWhileReadRaisesFileOpenError) {
    const std::string path = Write("a\r\nb\r\n");
    // The append makes the file longer than the 6 bytes it had, while it is being read. The list
    // must then stay empty, not hold the lines already split.
    SetTextFileReadHook([&] { std::ofstream(path, std::ios::app | std::ios::binary) << "c\r\n"; });
    TStringList list;
    EXPECT_THROW(list.LoadFromFile(path), EFOpenError);
    EXPECT_EQ(list.Count(), 0u);
}

// Read in pieces, the lines come before the file is checked; the error comes all the same,
// and a file that cannot be opened gives none.
TEST_F(TextFile, readingInPiecesRaisesTheSameErrorsOnceTheLinesAreHandedOver) {
    std::vector<std::string> lines;
    const auto keep = [&lines](std::string_view line) { lines.emplace_back(line); };
    EXPECT_THROW(ReadLines((dir / "NONE.HTM").string(), keep), EFOpenError);
    EXPECT_THROW(ReadLines(dir.string(), keep), EFOpenError);
    EXPECT_TRUE(lines.empty());

    const std::string path = Write("a\r\nb\r\n");
    SetTextFileReadHook([&] { std::ofstream(path, std::ios::app | std::ios::binary) << "c\r\n"; });
    EXPECT_THROW(ReadLines(path, keep, 2), EFOpenError);
    // Both lines reached the callback before the error, so a caller has to be ready to drop what
    // it was given when ReadLines throws.
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));

    // Without the hook nothing appends to the file, which leaves its size as the sole cause of the
    // next error.
    SetTextFileReadHook(nullptr);
    lines.clear();
    std::filesystem::resize_file(path, TStringList::kMaxFileSize + 1); // sparse: no disk used
    EXPECT_THROW(ReadLines(path, keep), EFOpenError);
    EXPECT_TRUE(lines.empty());
}

TEST_F(TextFile, hugeSingleLineAndOnlyCarriageReturns) {
    TStringList list;
    list.LoadFromFile(Write(std::string(50u << 20, 'x')));
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list[0].size(), 50u << 20);
    // Loading again replaces the 50 MiB line: 1,048,576 CRs give as many empty lines, the last at
    // index 1,048,575. A list that appended would count one more.
    list.LoadFromFile(Write(std::string(1u << 20, '\r')));
    EXPECT_EQ(list.Count(), 1u << 20);
    EXPECT_EQ(list[(1u << 20) - 1], "");
}

} // namespace
