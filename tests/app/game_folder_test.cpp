// The game's folder when no place is given: the working folder when it holds the game's files,
// else the remembered folder while it still holds one of them, else the one the user chooses;
// finding it writes no setting.

#include "app/game_folder.h"
#include "common/temp_dir.h"
#include "forms/select_directory.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>

#include <filesystem>
#include <ostream>

namespace {

struct FolderCase {
    const char* name;
    const char* inWork;       // the game's files in the working folder: "", "J", "D" or "JD"
    const char* inRemembered; // the same for the remembered folder; nullptr: it was removed
    bool remembered;          // a folder is remembered at all
    const char* found;        // "work", "remembered" or "chosen"
};

void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

class FolderWithoutPlaceTest : public testing::TestWithParam<FolderCase> {
protected:
    void SetUp() override {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(dir.File("config")));
        std::filesystem::create_directories(work);
        std::filesystem::current_path(work);
        SetSelectDirectoryHandler([this](const std::string&, const QString& start) {
            ++chooserShown;
            chooserStart = start;
            return QString::fromStdString(chosen.string());
        });
    }
    void TearDown() override {
        SetSelectDirectoryHandler(nullptr);
        std::filesystem::current_path(previousDir);
    }

    static void PutGameFiles(const std::filesystem::path& folder, const std::string& which) {
        std::filesystem::create_directories(folder);
        if (which.find('J') != std::string::npos) {
            WriteBytes((folder / "JOURNAL.HTM").string(), "<P>\r\n");
        }
        if (which.find('D') != std::string::npos) {
            WriteBytes((folder / "TOLVANE.DAT").string(), "");
        }
    }

    TempDir dir;
    std::filesystem::path previousDir = std::filesystem::current_path();
    std::filesystem::path work = dir.Path() / "work";
    std::filesystem::path game = dir.Path() / "game";
    std::filesystem::path chosen = dir.Path() / "chosen";
    int chooserShown = 0;
    QString chooserStart;
};

TEST_P(FolderWithoutPlaceTest, foundWhereTheRuleSaysAndNothingWritten) {
    const FolderCase& c = GetParam();
    PutGameFiles(work, c.inWork);
    if (c.inRemembered != nullptr) {
        PutGameFiles(game, c.inRemembered);
    }
    if (c.remembered) {
        RememberGameFolder(QString::fromStdString(game.string()));
    }
    const std::string settingsFile = dir.File("config/Tolvane/Tolvane.conf");
    const std::string settingsBefore = ReadBytes(settingsFile);
    ASSERT_EQ(settingsBefore.empty(), !c.remembered) << "the settings are not where the test looks";

    const QString found = FolderWithoutPlace();

    const std::string want = c.found;
    const std::filesystem::path wanted = want == "work"         ? work
                                         : want == "remembered" ? game
                                                                : chosen;
    EXPECT_EQ(found.toStdString(), wanted.string());
    EXPECT_EQ(chooserShown, want == "chosen" ? 1 : 0);
    if (chooserShown > 0) {
        EXPECT_EQ(chooserStart.toStdString(),
                  c.remembered ? game.string() : QDir::homePath().toStdString());
    }
    EXPECT_EQ(ReadBytes(settingsFile), settingsBefore) << "finding the folder wrote the settings";
}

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
                    FolderCase{"nothingRemembered", "", nullptr, false, "chosen"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
