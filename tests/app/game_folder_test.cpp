// The game's folder: a PLACE names it, else the working folder when it holds the game's files,
// else the remembered folder while it still holds one of them, else the one the user chooses;
// finding it writes no setting. Folder names are bytes: one in Windows-1251, as a game
// unpacked from an archive made on Windows has it, works everywhere a UTF-8 one does. The
// settings file is read and written only when it is a regular file.

#include "app/game_folder.h"
#include "common/fifo_guard.h"
#include "common/temp_dir.h"
#include "forms/select_directory.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// "Игра" and "Игра 2" in Windows-1251: no UTF-8 reading gives these names back.
const std::string GameName = "\xC8\xE3\xF0\xE0";
// The space after \xE0 ends the hex escape. With the digit directly behind it, the compiler would
// read \xE02 as one value too large for a char.
const std::string OtherGameName = "\xC8\xE3\xF0\xE0 2";

// A "J" in which stands for the journal and a "D" for the data file, so "JD" makes both and ""
// leaves just the folder. The data file is empty: the search has to go by the presence of the
// files and not by their content.
void PutGameFiles(const std::filesystem::path& folder, const std::string& which) {
    std::filesystem::create_directories(folder);
    if (which.find('J') != std::string::npos) {
        WriteBytes((folder / "JOURNAL.HTM").string(), "<P>\r\n");
    }
    if (which.find('D') != std::string::npos) {
        WriteBytes((folder / "TOLVANE.DAT").string(), "");
    }
}

// A temporary folder as the working folder and as $XDG_CONFIG_HOME, and a chooser that
// answers `chosen`.
class GameFolderTest : public testing::Test {
protected:
    void SetUp() override {
        if (const char* config = std::getenv("XDG_CONFIG_HOME")) {
            // Copied into a string at once, because the pointer from getenv may stop being valid
            // when setenv changes the variable.
            previousConfig = config;
        }
        ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
        // Stands in for the user: it counts how often it is asked and keeps the start folder, so
        // the tests can check both whether and how the chooser was opened.
        SetSelectDirectoryHandler([this](const std::string&, const QString& start) {
            ++chooserShown;
            chooserStart = start;
            return QString::fromStdString(chosen.string());
        });
    }
    void TearDown() override {
        SetSelectDirectoryHandler(nullptr);
        // The process leaves the temporary folder before that folder is removed, and the next test
        // starts where this one did.
        std::filesystem::current_path(previousDir);
        // A variable that was unset must become unset again, not empty, which is why the old value
        // is an optional.
        if (previousConfig) {
            ::setenv("XDG_CONFIG_HOME", previousConfig->c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
    }

    // Declared first because settingsFile and chosen are built from it, and members are
    // initialised in the order of their declaration.
    TempDir dir;
    // Taken when the fixture is constructed, before a SetUp or a test body changes the working
    // folder.
    std::filesystem::path previousDir = std::filesystem::current_path();
    std::optional<std::string> previousConfig;
    // Lies under the folder SetUp puts in XDG_CONFIG_HOME, so the settings of whoever runs the
    // tests are left alone.
    const std::string settingsFile = dir.File("config/Tolvane/Tolvane.conf");
    // No test creates this folder; the answer of the chooser is expected back as it was given.
    std::filesystem::path chosen = dir.Path() / "chosen";
    int chooserShown = 0;
    QString chooserStart;
};

// One row of the search rule. An empty inRemembered means the remembered folder exists without
// game files, while nullptr means it is not there at all; both must lead to the chooser.
struct FolderCase {
    const char* name;
    const char* inWork;       // the game's files in the working folder: "", "J", "D" or "JD"
    const char* inRemembered; // the same for the remembered folder; nullptr: it was removed
    bool remembered;          // a folder is remembered at all
    const char* found;        // "work", "remembered" or "chosen"
    bool cp1251Names = false; // the working and the remembered folder named in Windows-1251
};

void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

class FolderWithoutPlaceTest : public GameFolderTest,
                               public testing::WithParamInterface<FolderCase> {
protected:
    void SetUp() override {
        GameFolderTest::SetUp();
        work = dir.Path() / (GetParam().cp1251Names ? GameName : "work");
        game = dir.Path() / (GetParam().cp1251Names ? OtherGameName : "game");
        std::filesystem::create_directories(work);
        // The folder has to exist before it can become the working one. The game folder is
        // deliberately not made here, since some rows need it to be missing.
        std::filesystem::current_path(work);
    }

    std::filesystem::path work;
    std::filesystem::path game;
};

TEST_P(FolderWithoutPlaceTest, foundWhereTheRuleSaysAndNothingWritten) {
    const FolderCase& c = GetParam();
    PutGameFiles(work, c.inWork);
    if (c.inRemembered != nullptr) {
        PutGameFiles(game, c.inRemembered);
    }
    if (c.remembered) {
        // The folder is remembered by name even in the row where it was not created, which is the
        // state after a user deletes it.
        RememberGameFolder(game.string());
    }
    // A settings file that does not exist reads as empty. The check that follows also guards the
    // last one: if the settings were kept elsewhere, comparing two empty strings would pass for
    // nothing.
    const std::string settingsBefore = ReadBytes(settingsFile);
    ASSERT_EQ(settingsBefore.empty(), !c.remembered) << "the settings are not where the test looks";

    const std::string found = FolderWithoutPlace();

    const std::string want = c.found;
    // Any word other than "work" and "remembered" means the chooser's answer.
    const std::filesystem::path wanted = want == "work"         ? work
                                         : want == "remembered" ? game
                                                                : chosen;
    EXPECT_EQ(found, wanted.string());
    // The chooser may come up once at most, and not at all when the rule already gave a folder.
    EXPECT_EQ(chooserShown, want == "chosen" ? 1 : 0);
    if (chooserShown > 0) {
        // The chooser opens at the remembered folder even if that was emptied or removed, so the
        // user starts near the old place. With nothing remembered it opens at the home folder.
        EXPECT_EQ(chooserStart, c.remembered ? QFile::decodeName(game.c_str()) : QDir::homePath());
    }
    EXPECT_EQ(ReadBytes(settingsFile), settingsBefore) << "finding the folder wrote the settings";
}

// The first two rows give the remembered folder both files and the working folder just one, and
// the working folder still wins. In "rememberedButEmptied" neither folder holds a game file, so
// the chooser is asked and starts at the remembered one.
INSTANTIATE_TEST_SUITE_P(
    Table, FolderWithoutPlaceTest,
    testing::Values(FolderCase{"workingFolderWithTheJournal", "J", "JD", true, "work"},
                    FolderCase{"workingFolderWithTheDataFile", "D", "JD", true, "work"},
                    FolderCase{"workingFolderNothingRemembered", "JD", nullptr, false, "work"},
                    FolderCase{"rememberedWithBoth", "", "JD", true, "remembered"},
                    FolderCase{"rememberedWithTheJournalOnly", "", "J", true, "remembered"},
                    FolderCase{"rememberedWithTheDataFileOnly", "", "D", true, "remembered"},
                    FolderCase{"rememberedButEmptied", "", "", true, "chosen"},
                    FolderCase{"rememberedButRemoved", "", nullptr, true, "chosen"},
                    FolderCase{"nothingRemembered", "", nullptr, false, "chosen"},
                    FolderCase{"cp1251WorkingFolderWithTheJournal", "J", "JD", true, "work", true},
                    FolderCase{"cp1251WorkingFolderWithTheDataFile", "D", "JD", true, "work", true},
                    FolderCase{"cp1251RememberedWithBoth", "", "JD", true, "remembered", true},
                    FolderCase{"cp1251RememberedButEmptied", "", "", true, "chosen", true}),
    [](const auto& row) { return std::string(row.param.name); });

// The "@" form is needed because the temporary folder's name is not known until the test runs.
struct PlaceCase {
    const char* name;
    std::string place; // "@" first: the game folder's absolute name instead
    const char* error; // nullptr: the game folder is found; else the message before the place
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

// Run inside the game's folder, itself named in Windows-1251: its name comes from getcwd.
class PlaceTest : public GameFolderTest, public testing::WithParamInterface<PlaceCase> {};

TEST_P(PlaceTest, namesTheGameFolderByItsBytesOrSaysWhyNot) {
    const PlaceCase& c = GetParam();
    const std::filesystem::path game = dir.Path() / GameName;
    PutGameFiles(game, "JD");
    // The file has to exist, or the "neither" row would get the message for a missing file instead
    // of the one for a file that is not the game's.
    WriteBytes((game / "notes.txt").string(), "");
    // Places such as "." and "JOURNAL.HTM" are relative and have a meaning only from inside the
    // game's folder.
    std::filesystem::current_path(game);
    // The "@" is replaced by the folder's absolute name: "@/JOURNAL.HTM" becomes that name
    // followed by "/JOURNAL.HTM", and "@" alone becomes the bare name.
    const std::string place =
        c.place.starts_with('@') ? game.string() + c.place.substr(1) : c.place;

    std::string error;
    const std::string folder = FolderOfPlace(place, error);

    if (c.error == nullptr) {
        // Whatever form the place had, the answer is the one absolute name: "@/" loses its
        // separator, "." is filled out, and a file gives the folder that holds it.
        EXPECT_EQ(folder, game.string());
        EXPECT_EQ(error, "");
    } else {
        EXPECT_EQ(folder, "");
        // The message ends with the place byte for byte, so a name that is not valid UTF-8 must
        // not be altered on its way into the error.
        EXPECT_EQ(error, c.error + place);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlaceTest,
    testing::Values(PlaceCase{"absoluteFolder", "@", nullptr},
                    PlaceCase{"trailingSeparator", "@/", nullptr},
                    PlaceCase{"theWorkingFolder", ".", nullptr},
                    PlaceCase{"itsJournal", "JOURNAL.HTM", nullptr},
                    PlaceCase{"itsDataFileByWayOfItsParent", "../" + GameName + "/TOLVANE.DAT",
                              nullptr},
                    PlaceCase{"absoluteJournal", "@/JOURNAL.HTM", nullptr},
                    PlaceCase{"missingCp1251Name", "\xED\xE5\xF2", "Нет такой папки или файла: "},
                    PlaceCase{"neither", "notes.txt",
                              "Это не папка игры и не файл JOURNAL.HTM или TOLVANE.DAT: "}),
    [](const auto& row) { return std::string(row.param.name); });

struct RememberCase {
    const char* name;
    std::string folder;
    const char* line; // the line the settings file must hold; nullptr: any
};

void PrintTo(const RememberCase& c, std::ostream* os) {
    *os << c.name;
}

// Byte 0 cannot occur in a path and '/' would split the name, so 254 bytes remain. The counter is
// an int because an unsigned char would wrap from 255 to 0 and the loop would not end.
std::string EveryByteButTheSeparator() {
    std::string name = "/games/";
    for (int byte = 1; byte < 256; ++byte) {
        if (byte != '/') {
            name += static_cast<char>(byte);
        }
    }
    return name;
}

class RememberTest : public GameFolderTest, public testing::WithParamInterface<RememberCase> {};

TEST_P(RememberTest, givesBackTheExactBytes) {
    const RememberCase& c = GetParam();
    // Something is remembered beforehand so that the second call has to replace a value, not just
    // add the first one. None of these folders needs to exist to be remembered.
    RememberGameFolder("/games/an older one");
    RememberGameFolder(c.folder);

    EXPECT_EQ(RememberedGameFolder(), c.folder);
    if (c.line != nullptr) {
        // The newlines around the text make it match a whole line of the file, not a part of a
        // longer one.
        EXPECT_NE(ReadBytes(settingsFile).find(std::string("\n") + c.line + "\n"),
                  std::string::npos)
            << ReadBytes(settingsFile);
    }
}

// Two rows hold text that has a meaning of its own in Qt's INI settings format: "@ByteArray(...)"
// is its notation for bytes, and an unquoted comma separates list items. Such names must come back
// as plain names.
INSTANTIATE_TEST_SUITE_P(Table, RememberTest,
                         testing::Values(
                             // Kept as text, as earlier versions kept it and as a person reads it.
                             RememberCase{"utf8Name", "/games/Игра", "GameFolder=/games/Игра"},
                             RememberCase{"cp1251Name", "/games/" + GameName, nullptr},
                             RememberCase{"everyByte", EveryByteButTheSeparator(), nullptr},
                             RememberCase{"textLikeStoredBytes", "/games/@ByteArray(x)", nullptr},
                             RememberCase{"textLikeAList", "/games/a, b; c=d \"e\\", nullptr}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(GameFolderTest, readsTheFolderAnEarlierVersionKept) {
    // The settings file is written by hand here, without RememberGameFolder, so its folder has to
    // be made first.
    std::filesystem::create_directories(dir.Path() / "config/Tolvane");
    WriteBytes(settingsFile, "[General]\nGameFolder=/games/Игра\n");
    EXPECT_EQ(RememberedGameFolder(), "/games/Игра");
}

// The function returns a guard when the row uses a FIFO and null otherwise.
struct SettingsKindCase {
    const char* name;
    // Puts something that is no regular file at the settings file's name.
    std::function<std::shared_ptr<FifoGuard>(const std::string& path)> make;
};

void PrintTo(const SettingsKindCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsNotAFileTest : public GameFolderTest,
                             public testing::WithParamInterface<SettingsKindCase> {};

TEST_P(SettingsNotAFileTest, ignoredWithoutWaitingAndLeftAsItWas) {
    std::filesystem::create_directories(dir.Path() / "config/Tolvane");
    // Held until the end of the test, because the guard is asked afterwards whether anything
    // waited on the FIFO.
    const std::shared_ptr<FifoGuard> guard = GetParam().make(settingsFile);
    struct stat before {};
    // lstat looks at the name itself, so a dangling link counts as present. It fails when the row
    // could not make its node, and then there is nothing to test.
    if (::lstat(settingsFile.c_str(), &before) != 0) {
        GTEST_SKIP() << "no device node can be made here (it takes root)";
    }
    // This folder holds both game files and the working folder holds none. Had it been remembered
    // in spite of the odd settings file, the search would return it and the chooser would not be
    // reached.
    const std::filesystem::path game = dir.Path() / "game";
    PutGameFiles(game, "JD");
    std::filesystem::create_directories(dir.Path() / "work");
    std::filesystem::current_path(dir.Path() / "work");

    EXPECT_EQ(RememberedGameFolder(), "");
    // Must return without an effect and without blocking; opening a FIFO that has no partner at
    // the other end would otherwise hang.
    RememberGameFolder(game.string());
    EXPECT_EQ(FolderWithoutPlace(), chosen.string()) << "the chooser was not reached";
    EXPECT_EQ(chooserShown, 1);

    if (guard != nullptr) {
        EXPECT_FALSE(guard->TimedOut()) << "the settings file was waited on";
    }
    struct stat after {};
    ASSERT_EQ(::lstat(settingsFile.c_str(), &after), 0);
    // The same mode and inode show that the name still stands for the same object. Writing a new
    // file and renaming it over this one would change the inode.
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
    std::set<std::string> names;
    // A temporary or lock file left beside the settings would show here. So would
    // "Tolvane.conf.nowhere", which appears if something writes through the dangling link.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "config/Tolvane")) {
        names.insert(entry.path().filename().string());
    }
    // These are the targets that two of the link rows made themselves; erasing a name that is not
    // in the set does nothing.
    names.erase("Tolvane.conf.fifo");
    names.erase("Tolvane.conf.null");
    EXPECT_EQ(names, std::set<std::string>{"Tolvane.conf"});
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsNotAFileTest,
    testing::Values(SettingsKindCase{"fifo",
                                     [](const std::string& path) {
                                         auto guard = std::make_shared<FifoGuard>(path);
                                         EXPECT_TRUE(guard->Made());
                                         return guard;
                                     }},
                    SettingsKindCase{"folder",
                                     [](const std::string& path) {
                                         std::filesystem::create_directory(path);
                                         return nullptr;
                                     }},
                    SettingsKindCase{"linkToAFifo",
                                     [](const std::string& path) {
                                         auto guard = std::make_shared<FifoGuard>(path + ".fifo");
                                         EXPECT_TRUE(guard->Made());
                                         // The settings name is a link here, so a check that
                                         // looked at the link alone and not at what it leads to
                                         // would still end up waiting on the FIFO.
                                         std::filesystem::create_symlink(path + ".fifo", path);
                                         return guard;
                                     }},
                    // Made in the test's own folder: a program that follows the name
                    // replaces or reads that node, never the system's /dev/null.
                    SettingsKindCase{"device",
                                     [](const std::string& path) {
                                         ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3));
                                         // The result of mknod is not looked at here. If it
                                         // failed, the settings name does not exist and the lstat
                                         // in the test skips the row.
                                         return nullptr;
                                     }},
                    SettingsKindCase{"linkToADevice",
                                     [](const std::string& path) {
                                         // The link is made only when the node was. Otherwise a
                                         // dangling link would remain, the test would not skip,
                                         // and the row would repeat the last one.
                                         if (::mknod((path + ".null").c_str(), S_IFCHR | 0666,
                                                     makedev(1, 3)) == 0) {
                                             std::filesystem::create_symlink(path + ".null", path);
                                         }
                                         return nullptr;
                                     }},
                    SettingsKindCase{"danglingLink",
                                     [](const std::string& path) {
                                         // The target is never made, so the name exists but cannot
                                         // be opened for reading, while creating a file through it
                                         // would succeed and leave a new file.
                                         std::filesystem::create_symlink(path + ".nowhere", path);
                                         return nullptr;
                                     }}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
