// Export (Ctrl+E) through the real window: the page read back as XML names the working folder
// and the day, and holds the whole book, escaped, with entries filed under a missing quest
// among the free ones; a failing export says so and leaves an earlier export as it was.

#include "box_answers.h"
#include "export_page_reader.h"
#include "main_window_fixture.h"

#include "core/safe_file.h"
#include "forms/file_dialog.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <map>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Lines = std::vector<std::string>;

// Every kind of record, with the characters markup must escape, a line break, a control
// character and the byte Windows-1251 leaves undefined.
void WriteExportBook() {
    // Records are added in chain order, which the export must keep. The free entry, the odd one
    // and the orphan come in this order, and the page lists them the same way under its free part.
    SampleBook sample;
    GQuestRec* alpha = sample.Group("Альфа & <Бета>");
    alpha->Note = Cp1251("Заметка \"в кавычках\" и 'апострофах'");
    sample.Group("Пустая");
    // The last argument marks the quest as done. The page shows that twice: as the class "quest
    // done" and as "mark (выполнен)" in both the contents and the heading.
    GQuestRec* done = sample.Quest("Квест <1>", alpha, true);
    done->Note = Cp1251("многострочная\r\nзаметка");
    sample.Quest("Текущий", alpha);
    // Only this entry is given a date of its own; the others keep the one they were made with,
    // which the page shows as "1 день".
    GQuestRec* filed = sample.Entry("Запись & текст", done);
    filed->Date = Cp1251("3 Ливня");
    filed->Note = Cp1251("прим.");
    sample.Entry("Свободная <b>");
    // The two bytes come out differently: XML 1.0 forbids U+0007, so the page holds U+FFFD in its
    // place, while 0x98 is expected as U+0098, which XML allows.
    GQuestRec* odd = sample.Entry("");
    odd->Text = Cp1251("Звон") + "\x07" + Cp1251("колокола");
    odd->Note = Cp1251("байт ") + "\x98";
    // A damaged file: an entry filed under a quest that is not in it.
    GQuestRec* lost = sample.Quest("Потерянный", alpha);
    // The entry has to be filed while its quest still exists. Unlink then takes the quest out of
    // the chain before delete, so the chain keeps no pointer to freed memory when the book is
    // saved.
    sample.Entry("Без квеста", lost);
    lost->Unlink();
    delete lost;
    sample.Save();
}

// The local date now, as the page gives it.
std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    // Ten characters and the terminating zero, as in "26.12.2026", so 16 bytes are enough.
    std::strftime(text, sizeof text, "%d.%m.%Y", &local);
    return text;
}

// Each test starts with a window that has loaded the book from WriteExportBook. ExportTo then
// drives the window as a player would, and the tests judge the boxes shown and the files left on
// disk.
class Export : public MainWindowTest {
protected:
    void SetUp() override {
        // The order matters: the base makes the temporary folder the working one, the book is
        // saved there, and only then does the window start and load it.
        MainWindowTest::SetUp();
        WriteExportBook();
        Start();
    }
    void TearDown() override {
        // The handler captures this, so it must be gone before the fixture is.
        SetSaveFileHandler(nullptr);
        MainWindowTest::TearDown();
    }

    // Ctrl+E, the chooser answered with path; the proposed path is kept.
    void ExportTo(const std::string& path) {
        // The handler takes path by value and stays installed until the next ExportTo or TearDown.
        // An empty path stands for a cancelled chooser.
        SetSaveFileHandler(
            [this, path](const std::string&, const std::string& proposedPath, const std::string&) {
                proposed = proposedPath;
                return path;
            });
        // Once a box has gone the window manager activates the window again; the offscreen
        // platform has none, so the test does it.
        form->Widget()->activateWindow();
        // Lets Qt handle the activation before the focus and the key follow.
        QApplication::processEvents();
        form->TreeView14->SetFocus();
        // keyClick returns once the key has been handled, so callers can look at the boxes and
        // files straight after ExportTo.
        QTest::keyClick(form->TreeView14->Widget(), Qt::Key_E, Qt::ControlModifier);
    }

    // Holds the proposal from the latest chooser; the path answered has no influence on it.
    std::string proposed;
};

TEST_F(Export, pageHoldsTheWholeBookEscapedInChainOrder) {
    // If loading turned the orphan into a free entry, the last lines expected below would no
    // longer test how the export treats a missing quest.
    ASSERT_EQ(Record("Без квеста")->Kind, qkFiledEntry) << "the load mended the damaged file";
    // An anchor is a letter for the kind and the record's Id: a quest with Id 5 gets "#q5". The
    // Ids are taken from the loaded book, not assumed.
    const auto anchor = [this](const char* letter, const char* text) {
        return "#" + std::string(letter) + std::to_string(Record(text)->Id);
    };
    const std::string alpha = anchor("g", "Альфа & <Бета>");
    const std::string empty = anchor("g", "Пустая");
    const std::string done = anchor("q", "Квест <1>");
    const std::string current = anchor("q", "Текущий");
    // The day is taken before and after the export, so a run that crosses midnight still finds its
    // date in one of the two titles.
    const std::string before = Today();
    ExportTo(dir.File("TOLVANE.HTML"));
    const std::string after = Today();

    // The chooser is offered the page's usual name in the working folder.
    EXPECT_EQ(proposed, (std::filesystem::current_path() / "TOLVANE.HTML").string());
    const std::string page = ReadBytes(dir.File("TOLVANE.HTML"));
    std::string error;
    Lines lines = ReadPage(page, &error);
    EXPECT_EQ(error, "");
    // The game's folder is the working one; the date is the day of the export.
    const std::string folder = std::filesystem::current_path().string();
    // The next checks index the first three lines and then erase them, so a shorter page must end
    // the test here.
    ASSERT_GE(lines.size(), 3U);
    const std::string title = dir.Path().filename().string() + " — квесты и записи на ";
    EXPECT_TRUE(lines[0] == "head-title " + title + before ||
                lines[0] == "head-title " + title + after)
        << lines[0];
    // The visible heading repeats the document's title word for word.
    EXPECT_EQ(lines[1], "title " + lines[0].substr(std::string("head-title ").size()));
    EXPECT_EQ(lines[2], "where Папка игры: " + folder);
    lines.erase(lines.begin(), lines.begin() + 3);
    // ReadPage reports only where elements start, so this list fixes order and text but not where
    // a box ends: "lead" is followed by the heading and the first entry without showing which of
    // them it encloses. A quest without entries, "Текущий", and an empty group still get their
    // section and link.
    EXPECT_EQ(lines, (Lines{"contents",
                            "part Содержание",
                            "link " + alpha + " Альфа & <Бета>",
                            "link " + done + " Квест <1>",
                            "mark (выполнен)",
                            "link " + current + " Текущий",
                            "link " + empty + " Пустая",
                            "link #free Нераспределенные записи",
                            "part Квесты",
                            "group " + alpha,
                            "name Альфа & <Бета>",
                            "comment Заметка \"в кавычках\" и 'апострофах'",
                            "quest done " + done,
                            "lead",
                            "name Квест <1>",
                            "mark (выполнен)",
                            "comment многострочная\nзаметка",
                            "entry",
                            "date 3 Ливня",
                            "text Запись & текст",
                            "note прим.",
                            "quest " + current,
                            "lead",
                            "name Текущий",
                            "group " + empty,
                            "name Пустая",
                            "part #free Нераспределенные записи",
                            "free",
                            "entry",
                            "date 1 день",
                            "text Свободная <b>",
                            "entry",
                            "date 1 день",
                            "text Звон\uFFFDколокола",
                            "note байт \u0098",
                            "entry",
                            "date 1 день",
                            "text Без квеста"}));
    // Searched in the raw bytes, because ReadPage gives the text back unescaped and its lines
    // rightly hold "Свободная <b>".
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_NE(page.find("<meta charset=\"utf-8\"/>"), std::string::npos);
    EXPECT_EQ(page.find("<link"), std::string::npos) << "the page must stand alone";
}

TEST_F(Export, asksBeforeReplacingAnEarlierExportAndCancelWritesNothing) {
    const std::string target = dir.File("TOLVANE.HTML");
    const std::string question = "Файл " + target + " уже существует. Заменить его?";
    WriteBytes(target, "earlier export");
    // Pressing Enter must keep the file just as "No" does, so the question's default answer has to
    // be the harmless one.
    for (const char* keeping : {"No", "<enter>"}) {
        BoxAnswers boxes({keeping});
        ExportTo(target);
        EXPECT_EQ(boxes.Texts(), Lines{question}) << keeping;
        EXPECT_EQ(ReadBytes(target), "earlier export");
    }
    {
        BoxAnswers boxes({"Yes"});
        ExportTo(target);
        EXPECT_EQ(boxes.Texts(), Lines{question});
    }
    // The quest's name is not in "earlier export", so finding it proves that the new page was
    // written.
    EXPECT_NE(ReadBytes(target).find("Текущий"), std::string::npos);

    // Through a link, the question names the file the link leads to.
    const std::string link = dir.File("link.html");
    std::filesystem::create_symlink(target, link);
    {
        BoxAnswers boxes({"No"});
        ExportTo(link);
        EXPECT_EQ(boxes.Texts(),
                  Lines{"Файл " + target + " уже существует (на него указывает ссылка " + link +
                        "). Заменить его?"});
    }
    // Removes the link itself, not the file it leads to, which goes next. With both gone, anything
    // a cancelled export wrote would show in the count.
    std::filesystem::remove(link);

    std::filesystem::remove(target);
    ExportTo(""); // the chooser cancelled
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& file : std::filesystem::directory_iterator(dir.Path())) {
        ++files;
    }
    EXPECT_EQ(files, 1U); // TOLVANE.DAT alone
}

// An export that died half-way left its hidden temporary file; the next export to that name
// removes it once it is old, and leaves a player's own copies beside the page.
TEST_F(Export, removesTheLeftoverOfADeadExportAndNothingElse) {
    // A folder of its own, so that its listing holds nothing but what this test and the export put
    // there.
    const std::string folder = dir.File("export");
    std::filesystem::create_directory(folder);
    const std::string dead = folder + "/.TOLVANE.HTML.tolvane-tmp-Ab12Cd";
    // The first two lack the temporary file's mark, the third has it but is young, and the last is
    // the page the export is about to write.
    const Lines kept = {".TOLVANE.HTML.backup", ".TOLVANE.HTML.abcdef",
                        ".TOLVANE.HTML.tolvane-tmp-Young1", "TOLVANE.HTML"};
    // The player's two copies are made as old as the dead file, so age alone must not get a file
    // removed. The young temporary file below checks the reverse: the name alone is not enough
    // either.
    for (const std::string& name : {dead, folder + "/" + kept[0], folder + "/" + kept[1]}) {
        WriteBytes(name, "x");
        struct stat st {};
        ASSERT_EQ(::stat(name.c_str(), &st), 0);
        // Keeps the access time and moves the modification time back by 3600 seconds, one hour.
        const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
    }
    WriteBytes(folder + "/" + kept[2], "an export being written");

    // No answer is prepared because the page does not exist yet and nothing should be asked.
    BoxAnswers boxes({});
    ExportTo(folder + "/TOLVANE.HTML");
    EXPECT_EQ(boxes.Texts(), Lines{});
    Lines names;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        names.push_back(file.path().filename().string());
    }
    // A directory is listed in no particular order, so both lists are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    Lines expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

// Undoes chattr +i when the test ends.
class Immutable {
public:
    explicit Immutable(std::string path) : path_(std::move(path)) {
        // The flag stops new names from being made in a folder, even by root. Setting it fails
        // without the privilege or on a file system that lacks it; made_ then stays false and the
        // caller can skip.
        made_ = std::system(("chattr +i '" + path_ + "' 2>/dev/null").c_str()) == 0;
    }
    ~Immutable() {
        // Clears the flag only if this object set it. While it is set, the temporary folder cannot
        // be emptied.
        if (made_) {
            [[maybe_unused]] const int ignored = std::system(("chattr -i '" + path_ + "'").c_str());
        }
    }
    // A copy would clear the flag while the first object still relies on it.
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    bool Made() const { return made_; }

private:
    std::string path_;
    bool made_ = false;
};

// The name both selects the set-up in the test body and becomes part of the test's name. The
// target's path is appended to box to give the whole message.
struct FailCase {
    const char* name;
    const char* box; // the message's start
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would print the struct
// as raw bytes.
void PrintTo(const FailCase& c, std::ostream* os) {
    *os << c.name;
}

class ExportFails : public Export, public testing::WithParamInterface<FailCase> {};

TEST_P(ExportFails, saysSoAndLeavesTheEarlierExport) {
    const std::string name = GetParam().name;
    const std::string folder = dir.File("export");
    std::filesystem::create_directory(folder);
    std::string target = folder + "/TOLVANE.HTML";
    WriteBytes(target, "earlier export");
    std::unique_ptr<Immutable> immutable;
    if (name == "missingFolder") {
        // Only the target moves to a folder that does not exist; the earlier export stays where it
        // was and is still checked at the end.
        target = dir.File("missing/TOLVANE.HTML");
    } else if (name == "readOnlyFile") {
        // Renaming a new file over this one needs only the folder's permission, so the case holds
        // only if the export heeds the file's own read-only mode.
        std::filesystem::permissions(target, std::filesystem::perms::owner_read);
    } else if (name == "immutableFolder") {
        immutable = std::make_unique<Immutable>(folder);
        if (!immutable->Made()) {
            GTEST_SKIP() << "chattr +i is not allowed here (it takes root)";
        }
    } else if (name == "diskFull") {
        // Here the file can be created and the first write fails, hence the different message. It
        // is also the case where a temporary file already exists and has to be cleaned up.
        SetWriteFunction([](int, const void*, std::size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        });
    }
    BoxAnswers boxes({"Yes", "OK"}); // replace the earlier export, then the failure
    ExportTo(target);
    // The real write is restored and the flag cleared before the first assertion that can leave
    // the test early.
    SetWriteFunction(::write);
    immutable.reset();

    ASSERT_FALSE(boxes.Texts().empty());
    // A question about replacing may come before the failure, so only the last box is compared.
    EXPECT_EQ(boxes.Texts().back(), std::string(GetParam().box) + target);
    EXPECT_EQ(ReadBytes(folder + "/TOLVANE.HTML"), "earlier export");
    std::size_t files = 0;
    // The iterator lists hidden names too, so a leftover starting with a dot would be counted.
    for ([[maybe_unused]] const auto& file : std::filesystem::directory_iterator(folder)) {
        ++files;
    }
    EXPECT_EQ(files, 1U) << "a temporary file was left";
    EXPECT_TRUE(form->Visible());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExportFails,
    testing::Values(FailCase{"missingFolder", "Не могу создать файл для экспорта: "},
                    FailCase{"readOnlyFile", "Не могу создать файл для экспорта: "},
                    FailCase{"immutableFolder", "Не могу создать файл для экспорта: "},
                    FailCase{"diskFull", "Ошибка записи файла экспорта: "}),
    [](const auto& row) { return std::string(row.param.name); });

// Targets an export must never replace: the game's journal, the data file and its copies,
// under their own names, through a link, or as a hard link of another name elsewhere.
struct GameFileCase {
    const char* name;
    // Makes the files the case needs in the game's folder and returns the export's target.
    std::function<std::string(const TempDir& dir)> target;
};

void PrintTo(const GameFileCase& c, std::ostream* os) {
    *os << c.name;
}

class ExportRefuses : public Export, public testing::WithParamInterface<GameFileCase> {};

// Relative names land in the working folder, which is the fixture's temporary one. The whole tree
// is read before and after the export, and the two maps must match by path and content.
TEST_P(ExportRefuses, gameFilesWithAMessageAndNothingWritten) {
    WriteBytes("JOURNAL.HTM", "the game's journal");
    WriteBytes("TOLVANE.DAT.bad", "a damaged book");
    WriteBytes("TOLVANE.DAT.unsaved", "a rescue copy");
    std::filesystem::create_directory("TOLVANE.DAT.backups");
    WriteBytes("TOLVANE.DAT.backups/TOLVANE-2026-12-26-18-05-33.DAT", "a backup");
    // Called once the files exist, since a hard link needs its source, and before the first
    // reading, so that the links belong to the expected state.
    const std::string target = GetParam().target(dir);
    std::map<std::string, std::string> before;
    for (const auto& file : std::filesystem::recursive_directory_iterator(dir.Path())) {
        if (file.is_regular_file()) {
            before[file.path().string()] = ReadBytes(file.path().string());
        }
    }

    // "Yes" is at hand so that a mistaken offer to replace the file would be accepted and show up
    // both as an extra box and in the files.
    BoxAnswers boxes({"Yes", "OK"});
    ExportTo(target);

    // The message gives the target as it was chosen, such as "./TOLVANE.DAT" or the link's own
    // path, not the file behind it.
    EXPECT_EQ(boxes.Texts(), Lines{"Экспорт не может заменить журнал игры или файл данных: " +
                                   target + ". Выберите другое имя."});
    std::map<std::string, std::string> after;
    for (const auto& file : std::filesystem::recursive_directory_iterator(dir.Path())) {
        if (file.is_regular_file()) {
            after[file.path().string()] = ReadBytes(file.path().string());
        }
    }
    EXPECT_EQ(after, before);
}

std::string Linked(const TempDir& dir, const std::string& to, const char* name) {
    const std::string link = dir.File(name);
    // The text of to is stored as given. A relative one, like "TOLVANE.DAT", is resolved from the
    // link's folder, not from the working one.
    std::filesystem::create_symlink(to, link);
    return link;
}

// A hard link has no path leading back to the journal; both names share one inode. Neither the
// name nor the folder gives it away, so the export has to compare the files themselves.
std::string HardLinked(const TempDir& dir, const std::string& to) {
    std::filesystem::create_directory(dir.File("elsewhere"));
    const std::string link = dir.File("elsewhere/journal.html");
    std::filesystem::create_hard_link(to, link);
    return link;
}

// The cases cover recognition by name, through a symbolic link and by file identity.
// "TOLVANE.DAT.bad.1" is never created, so it must be refused by its name alone.
INSTANTIATE_TEST_SUITE_P(
    Table, ExportRefuses,
    testing::Values(
        GameFileCase{"journal", [](const TempDir& d) { return d.File("JOURNAL.HTM"); }},
        GameFileCase{"dataFile", [](const TempDir& d) { return d.File("TOLVANE.DAT"); }},
        GameFileCase{"dataFileByARelativeName", [](const TempDir&) { return "./TOLVANE.DAT"; }},
        GameFileCase{"damagedCopy", [](const TempDir& d) { return d.File("TOLVANE.DAT.bad"); }},
        GameFileCase{"rescueCopy", [](const TempDir& d) { return d.File("TOLVANE.DAT.unsaved"); }},
        GameFileCase{"backup",
                     [](const TempDir& d) {
                         return d.File("TOLVANE.DAT.backups/TOLVANE-2026-12-26-18-05-33.DAT");
                     }},
        GameFileCase{"missingDamagedCopyByName",
                     [](const TempDir& d) { return d.File("TOLVANE.DAT.bad.1"); }},
        GameFileCase{
            "linkToTheJournal",
            [](const TempDir& d) { return Linked(d, d.File("JOURNAL.HTM"), "journal-link.html"); }},
        GameFileCase{"linkToTheDataFile",
                     [](const TempDir& d) { return Linked(d, "TOLVANE.DAT", "data-link.html"); }},
        GameFileCase{"hardLinkOfTheJournalElsewhere",
                     [](const TempDir& d) { return HardLinked(d, d.File("JOURNAL.HTM")); }}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
