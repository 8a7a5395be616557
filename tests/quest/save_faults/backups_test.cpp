// The history of saves: what each save keeps of the file it replaces, what the rotation keeps
// over the days, and how a backup that cannot be kept leaves the save alone.

#include "common/temp_dir.h"
#include "core/backup_files.h"
#include "core/cp1251.h"
#include "core/message_dlg.h"
#include "core/safe_file.h"
#include "quest/quest_lst.h"
#include "quest/save_faults/saved_books.h"
#include "quest/save_faults/tmpfs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::time_t kHour = 60 * 60;
constexpr std::time_t kDay = 24 * kHour;
constexpr std::time_t kChristmas = 1798243200; // 2026-12-26 00:00:00 UTC

std::string NameAt(std::time_t time, int number = 0) {
    return BackupName("TOLVANE.DAT", {time, number});
}

struct NameCase {
    const char* name;
    bool isBackup;
};

class BackupNames : public testing::TestWithParam<NameCase> {};

TEST_P(BackupNames, onlyTheSavesOwnNamingIsTakenForABackup) {
    EXPECT_EQ(StampOfBackupName(GetParam().name, "TOLVANE.DAT").has_value(), GetParam().isBackup);
}

INSTANTIATE_TEST_SUITE_P(Table, BackupNames,
                         testing::Values(NameCase{"TOLVANE-2026-12-26-18-05-33.DAT", true},
                                         NameCase{"TOLVANE-2026-12-26-18-05-33-1.DAT", true},
                                         NameCase{"TOLVANE-2026-12-26-18-05-33-999.DAT", true},
                                         NameCase{"TOLVANE-2026-12-26-18-05-33-0.DAT", false},
                                         NameCase{"TOLVANE-2026-12-26-18-05-33-01.DAT", false},
                                         NameCase{"TOLVANE-2026-12-26-18-05-33-1000.DAT", false},
                                         NameCase{"TOLVANE-2026-12-26-18-05-33-.DAT", false},
                                         NameCase{"TOLVANE-2026-02-30-18-05-33.DAT", false},
                                         NameCase{"TOLVANE-2026-12-26-24-05-33.DAT", false},
                                         NameCase{"TOLVANE-2026-12-26-18-5-33.DAT", false},
                                         NameCase{"TOLVANE-2026-12-26-18-05-33.dat", false},
                                         NameCase{"TOLVANE-2026-12-26-18-05-33.DAT.bak", false},
                                         NameCase{"TOLVANE-+026-12-26-18-05-33.DAT", false},
                                         NameCase{"TOLVANE-2026-12-26-18-05-3x.DAT", false},
                                         NameCase{"TOLVANE-notes.DAT", false},
                                         NameCase{"TOLVANE.DAT", false},
                                         NameCase{".TOLVANE.DAT.tolvane-tmp-abcdef", false}),
                         [](const testing::TestParamInfo<NameCase>& row) {
                             return "row" + std::to_string(row.index);
                         });

TEST(BackupNames, orderBySaveThenByNumberAsTheNamesTell) {
    const std::time_t at = 1798308333; // 2026-12-26 18:05:33 UTC
    EXPECT_EQ(NameAt(at), "TOLVANE-2026-12-26-18-05-33.DAT");
    EXPECT_EQ(NameAt(at, 2), "TOLVANE-2026-12-26-18-05-33-2.DAT");
    // By its text "-1.DAT" would come before ".DAT": the order is the stamp's.
    EXPECT_LT(*StampOfBackupName(NameAt(at), "TOLVANE.DAT"),
              *StampOfBackupName(NameAt(at, 1), "TOLVANE.DAT"));
    EXPECT_LT(*StampOfBackupName(NameAt(at, 9), "TOLVANE.DAT"),
              *StampOfBackupName(NameAt(at, 10), "TOLVANE.DAT"));
    EXPECT_LT(*StampOfBackupName(NameAt(at, 999), "TOLVANE.DAT"),
              *StampOfBackupName(NameAt(at + 1), "TOLVANE.DAT"));
}

std::vector<BackupFile> Backups(const std::vector<std::time_t>& newestFirst, std::uint64_t size) {
    std::vector<BackupFile> backups;
    for (const std::time_t at : newestFirst) {
        backups.push_back({NameAt(at), {at, 0}, size});
    }
    return backups;
}

std::vector<std::string> KeptNames(const std::vector<BackupFile>& backups,
                                   const std::vector<bool>& kept) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < backups.size(); ++i) {
        if (kept[i]) {
            names.push_back(backups[i].path);
        }
    }
    return names;
}

// Sixty days of three saves a day, at 8, 12 and 20 o'clock, small beside the data file.
TEST(BackupRotation, keepsTheTwentyNewestAndTheLastOfEachOfThirtyDays) {
    std::vector<std::time_t> saves;
    for (int day = 59; day >= 0; --day) {
        for (const int hour : {20, 12, 8}) {
            saves.push_back(kChristmas + day * kDay + hour * kHour);
        }
    }
    const std::time_t now = saves.front();
    const std::vector<BackupFile> backups = Backups(saves, 100);
    const std::vector<std::string> kept = KeptNames(backups, BackupsKept(backups, 10000, now));
    const auto at = [](int day, int hour) {
        return NameAt(kChristmas + day * kDay + hour * kHour);
    };
    const auto isKept = [&kept](const std::string& name) {
        return std::find(kept.begin(), kept.end(), name) != kept.end();
    };
    // Days 59 to 54 whole make 18, and day 53's 20 and 12 o'clock the twenty newest; the last
    // save of each of the days 52 back to 30 makes 23 more.
    EXPECT_EQ(kept.size(), 43u);
    EXPECT_TRUE(isKept(at(53, 12)));
    EXPECT_FALSE(isKept(at(53, 8)));
    EXPECT_TRUE(isKept(at(52, 20)));
    EXPECT_FALSE(isKept(at(52, 12)));
    EXPECT_TRUE(isKept(at(30, 20)));
    EXPECT_FALSE(isKept(at(29, 20)));
    EXPECT_FALSE(isKept(at(0, 20)));
}

// Thirty hourly saves back from midnight: the twenty newest, and the newest of the day before
// yesterday (the 25th), which the day rule adds, all as large as the data file or smaller.
TEST(BackupRotation, aSizeBudgetOfTwentyTimesTheLargestDropsTheOldestFirst) {
    std::vector<std::time_t> saves;
    for (int i = 0; i < 30; ++i) {
        saves.push_back(kChristmas - i * kHour);
    }
    std::vector<BackupFile> backups = Backups(saves, 100);
    std::vector<std::string> newest;
    for (std::size_t i = 0; i < 20; ++i) {
        newest.push_back(backups[i].path);
    }
    // Of one size, twenty fill the budget: the day's backup would pass it.
    EXPECT_EQ(KeptNames(backups, BackupsKept(backups, 100, kChristmas)), newest);
    // A book emptied by mistake and saved: its tiny data file does not shrink the budget, so
    // the books before it all stay.
    EXPECT_EQ(KeptNames(backups, BackupsKept(backups, 2, kChristmas)), newest);
    // Older books are smaller: the day's backup fits.
    for (std::size_t i = 0; i < backups.size(); ++i) {
        backups[i].size = i < 20 ? 90 : 1;
    }
    std::vector<std::string> withTheDay = newest;
    withTheDay.push_back(backups[25].path);
    EXPECT_EQ(KeptNames(backups, BackupsKept(backups, 100, kChristmas)), withTheDay);
}

// A week of three saves a day with the clock a year ahead, then the clock set right and 25
// saves, each named a second after the newest: the days of that week count as days of play
// (up to the newest name), and so do the ten real days before it (up to now). A day between
// the two, no day of either, counts for neither.
TEST(BackupRotation, countsTheDaysUpToNowAndUpToTheNewestName) {
    const std::time_t aheadBy = 365 * kDay;
    std::vector<std::time_t> saves;
    const std::time_t lastAhead = kChristmas + aheadBy + 6 * kDay + 20 * kHour;
    for (int i = 25; i >= 1; --i) {
        saves.push_back(lastAhead + i);
    }
    for (int day = 6; day >= 0; --day) {
        for (const int hour : {20, 12, 8}) {
            saves.push_back(kChristmas + aheadBy + day * kDay + hour * kHour);
        }
    }
    saves.push_back(kChristmas + 100 * kDay);
    for (int day = -1; day >= -10; --day) {
        for (const int hour : {20, 12, 8}) {
            saves.push_back(kChristmas + day * kDay + hour * kHour);
        }
    }
    const std::vector<BackupFile> backups = Backups(saves, 100);
    const std::vector<std::string> kept =
        KeptNames(backups, BackupsKept(backups, 100000, kChristmas + 9 * kHour));
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < 20; ++i) {
        expected.push_back(backups[i].path); // 20 of the 25 after the week
    }
    for (int day = 5; day >= 0; --day) { // the 6th is the newest's own day
        expected.push_back(NameAt(kChristmas + aheadBy + day * kDay + 20 * kHour));
    }
    for (int day = -1; day >= -10; --day) {
        expected.push_back(NameAt(kChristmas + day * kDay + 20 * kHour));
    }
    EXPECT_EQ(kept, expected);
}

class SavedBackups : public testing::Test {
protected:
    TempDir dir;
    std::string dat = dir.File("TOLVANE.DAT");
    std::string folder = BackupFolderOf(dat);
    std::vector<std::string> shown;
    std::time_t now = kChristmas + 9 * kHour;

    void SetUp() override {
        SetMessageDlgHandler([this](const std::string& text, TMsgDlgType, TMsgDlgBtn) {
            shown.push_back(text);
            return mrOk;
        });
        SetBackupClock([this] { return now; });
    }
    void TearDown() override {
        SetLinkFunction(nullptr);
        SetWriteFunction(::write);
        SetBackupClock(nullptr);
        SetMessageDlgHandler(nullptr);
    }

    // The bytes of each backup, by name.
    std::map<std::string, std::string> Kept() const {
        std::map<std::string, std::string> kept;
        if (fs::is_directory(folder)) {
            for (const std::string& name : FilesIn(folder)) {
                kept[name] = ReadBytes(folder + "/" + name);
            }
        }
        return kept;
    }
};

TEST_F(SavedBackups, eachSaveKeepsTheFileItReplacesUnderItsTimeAndOnlyAChangeCounts) {
    auto book = MakeBook(3, 20, 'a');
    ASSERT_TRUE(book->SaveData(dat));
    EXPECT_FALSE(fs::exists(folder)) << "a first save has no file to keep";
    const std::string first = ReadBytes(dat);

    auto other = MakeBook(4, 20, 'b');
    ASSERT_TRUE(other->SaveData(dat));
    const std::string second = ReadBytes(dat);
    ASSERT_TRUE(MakeBook(5, 20, 'c')->SaveData(dat)); // asks nothing: it is no other program
    EXPECT_EQ(Kept(),
              (std::map<std::string, std::string>{{NameAt(now), first}, {NameAt(now, 1), second}}));
    // Saving again what the file holds keeps no second copy of it; the caller knows.
    auto reloaded = std::make_unique<GQuestLst>();
    reloaded->LoadData(dat);
    ASSERT_TRUE(reloaded->SaveData(dat, true));
    ASSERT_TRUE(reloaded->SaveData(dat, true));
    EXPECT_EQ(Kept().size(), 2u);
    // A book saved under another name knows nothing of this file: it is kept.
    GQuestLst elsewhere;
    elsewhere.LoadData(dir.File("other.DAT"));
    ASSERT_TRUE(elsewhere.SaveData(dat, true));
    EXPECT_EQ(Kept().size(), 3u);
    EXPECT_TRUE(shown.empty());
}

// A backup is a second name of the old file, or a copy where the filesystem cannot give one.
TEST_F(SavedBackups, withoutHardLinksTheOldFileIsCopiedWhole) {
    ASSERT_TRUE(MakeBook(300, 200, 'a')->SaveData(dat));
    const std::string old = ReadBytes(dat);
    SetLinkFunction([](int, const char*, int, const char*) {
        errno = EPERM; // as vfat answers
        return -1;
    });
    auto book = MakeBook(3, 20, 'b');
    ASSERT_TRUE(book->SaveData(dat));
    EXPECT_EQ(ReadBytes(dat), BytesOf(*book));
    EXPECT_EQ(Kept(), (std::map<std::string, std::string>{{NameAt(now), old}}));
    EXPECT_TRUE(shown.empty());
}

TEST_F(SavedBackups, aDamagedFileIsKeptAsBadNotAsABackup) {
    const std::string whole = BytesOf(*MakeBook(3, 20, 'a'));
    WriteBytes(dat, whole.substr(0, whole.size() - 3));
    GQuestLst book;
    book.LoadData(dat);
    ASSERT_TRUE(book.LoadDamaged());
    ASSERT_TRUE(book.SaveData(dat));
    EXPECT_EQ(ReadBytes(dat + ".bad"), whole.substr(0, whole.size() - 3));
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(SavedBackups, aFailedSaveLeavesNoBackupAndNoFolder) {
    ASSERT_TRUE(MakeBook(3, 20, 'a')->SaveData(dat));
    SetWriteFunction([](int, const void*, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    EXPECT_FALSE(MakeBook(4, 20, 'b')->SaveData(dat));
    SetWriteFunction(::write);
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"TOLVANE.DAT"});
}

// A data file that is a link to a backup would turn that backup into a later book.
TEST_F(SavedBackups, aBackupIsNeverTheTargetOfASave) {
    ASSERT_TRUE(MakeBook(3, 20, 'a')->SaveData(dat));
    ASSERT_TRUE(MakeBook(4, 20, 'b')->SaveData(dat));
    const std::string backup = folder + "/" + NameAt(now);
    const std::string kept = ReadBytes(backup);
    fs::remove(dat);
    fs::create_symlink(backup, dat);
    GQuestLst book;
    book.LoadData(dat);
    EXPECT_FALSE(book.SaveData(dat));
    EXPECT_EQ(shown, std::vector<std::string>{Cp1251("Не могу создать файл для записи")});
    EXPECT_EQ(ReadBytes(backup), kept);
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{NameAt(now)});
}

// Days of saves with the real files: what stays is what the rotation keeps, each backup holds
// the book that the save of its time replaced, and nothing the saves did not make is touched.
TEST_F(SavedBackups, daysOfSavesKeepTheRightBooksAndTouchNothingElse) {
    fs::create_directory(folder);
    const std::map<std::string, std::string> players = {
        {"TOLVANE-notes.DAT", "mine"},
        {"TOLVANE-2026-13-01-00-00-00.DAT", "not a date"},
        {".TOLVANE.DAT.backup", "hidden"}};
    for (const auto& [name, bytes] : players) {
        WriteBytes(folder + "/" + name, bytes);
    }
    fs::create_directory(folder + "/" + NameAt(kChristmas - 400 * kDay));
    fs::create_symlink(dat, folder + "/" + NameAt(kChristmas - 300 * kDay));

    std::map<std::string, std::string> replaced; // by each save, under its backup's name
    std::string before;
    for (int save = 0; save < 80; ++save) {
        now = kChristmas + (save / 2) * kDay + (save % 2 == 0 ? 9 : 21) * kHour;
        // Each book 8% larger than the one before, as books grow: the backups before it
        // then hold less than 13 times the newest, and the size budget keeps them all.
        auto book = MakeBook(static_cast<int>(10 * std::pow(1.08, save)), 20,
                             static_cast<char>('a' + save % 26));
        ASSERT_TRUE(book->SaveData(dat));
        if (!before.empty()) {
            replaced[NameAt(now)] = before;
        }
        before = ReadBytes(dat);
    }
    const std::vector<BackupFile> listed = ListBackups(dat);
    ASSERT_EQ(listed.size(), 20u + 20u) << "the 20 newest cover ten days, twenty more add one each";
    for (const BackupFile& backup : listed) {
        const std::string name = fs::path(backup.path).filename().string();
        EXPECT_EQ(ReadBytes(backup.path), replaced[name]) << name;
    }
    EXPECT_EQ(fs::path(listed.back().path).filename().string(),
              NameAt(kChristmas + 10 * kDay + 21 * kHour));
    for (const auto& [name, bytes] : players) {
        EXPECT_EQ(ReadBytes(folder + "/" + name), bytes) << name;
    }
    EXPECT_TRUE(fs::is_directory(folder + "/" + NameAt(kChristmas - 400 * kDay)));
    EXPECT_TRUE(fs::is_symlink(folder + "/" + NameAt(kChristmas - 300 * kDay)));
    EXPECT_TRUE(shown.empty());
}

// The clock of each save, as a machine that keeps local time in its hardware clock, or a
// player's hand, moves it.
struct ClockCase {
    const char* name;
    std::vector<std::time_t> clocks;
};

void PrintTo(const ClockCase& c, std::ostream* os) {
    *os << c.name;
}

class ClockedSaves : public SavedBackups, public testing::WithParamInterface<ClockCase> {};

// After every save, whatever the clock did: the backup it made is there, and the twenty newest
// names hold, newest first, the books the last twenty saves replaced.
TEST_P(ClockedSaves, keepTheBooksOfTheLastTwentySavesInTheOrderMade) {
    std::vector<std::string> replaced; // by each save, in the order made
    const std::vector<std::time_t>& clocks = GetParam().clocks;
    for (std::size_t save = 0; save < clocks.size(); ++save) {
        now = clocks[save];
        const std::string before = fs::exists(dat) ? ReadBytes(dat) : std::string();
        auto book =
            MakeBook(3 + static_cast<int>(save % 7), 20, static_cast<char>('a' + save % 26));
        ASSERT_TRUE(book->SaveData(dat));
        if (!before.empty()) {
            replaced.push_back(before);
        }
        const std::vector<BackupFile> listed = ListBackups(dat);
        const std::size_t kept = std::min<std::size_t>(replaced.size(), kKeptNewest);
        ASSERT_GE(listed.size(), kept) << "save " << save;
        for (std::size_t k = 0; k < kept; ++k) {
            EXPECT_EQ(ReadBytes(listed[k].path), replaced[replaced.size() - 1 - k])
                << "save " << save << ", backup " << k << " " << listed[k].path;
        }
    }
    EXPECT_TRUE(shown.empty());
}

std::vector<std::time_t> Minutes(std::time_t from, int count, std::time_t step = 60) {
    std::vector<std::time_t> clocks;
    for (int i = 0; i < count; ++i) {
        clocks.push_back(from + i * step);
    }
    return clocks;
}

std::vector<std::time_t> Joined(std::vector<std::time_t> first,
                                const std::vector<std::time_t>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClockedSaves,
    testing::Values(ClockCase{"aDayAheadThenSetRight", Joined(Minutes(kChristmas + kDay, 21),
                                                              Minutes(kChristmas + 30 * 60, 3))},
                    ClockCase{"aYearAheadThenSetRight", Joined(Minutes(kChristmas + 365 * kDay, 25),
                                                               Minutes(kChristmas, 25))},
                    ClockCase{"setBackAnHourBeforeEverySave", Minutes(kChristmas, 30, -kHour)},
                    ClockCase{"standingStill", Minutes(kChristmas, 30, 0)},
                    ClockCase{"jumpingAbout",
                              Joined(Minutes(kChristmas, 5),
                                     Joined({kChristmas + 400 * kDay, kChristmas - 400 * kDay, 0,
                                             kChristmas, kChristmas + 400 * kDay,
                                             kChristmas + 400 * kDay + 1, kChristmas + 2 * kDay},
                                            Minutes(kChristmas + kHour, 15)))}),
    [](const testing::TestParamInfo<ClockCase>& row) { return std::string(row.param.name); });

// A clock behind the newest name names the backup a second after it, the next number where it
// stands in that second; a name is never taken from a file that has it.
TEST_F(SavedBackups, aClockBehindTheNewestNameNamesTheBackupASecondAfterIt) {
    const std::time_t newest = kChristmas + kDay;
    const std::vector<std::pair<std::time_t, std::string>> saves = {
        {newest, ""},
        {newest, NameAt(newest)},
        {kChristmas, NameAt(newest + 1)},
        {kChristmas - 365 * kDay, NameAt(newest + 2)},
        {newest + 2, NameAt(newest + 2, 1)},
        {newest + kHour, NameAt(newest + kHour, 1)}, // a folder has the first name
    };
    fs::create_directories(folder + "/" + NameAt(newest + kHour));
    std::vector<std::string> made;
    int tag = 0;
    for (const auto& [clock, name] : saves) {
        now = clock;
        ASSERT_TRUE(MakeBook(3, 20, static_cast<char>('a' + tag++))->SaveData(dat));
        if (!name.empty()) {
            made.push_back(name);
        }
        std::vector<std::string> listed;
        for (const BackupFile& backup : ListBackups(dat)) {
            listed.insert(listed.begin(), fs::path(backup.path).filename().string());
        }
        EXPECT_EQ(listed, made) << "at the save of " << name;
    }
    EXPECT_TRUE(fs::is_directory(folder + "/" + NameAt(newest + kHour)));
}

// Another game's backups, say, that the backup folder's name leads to: no save adds to them or
// removes one, the dialog lists none of them, and the save says once that it kept no backup.
TEST_F(SavedBackups, aBackupFolderThatIsALinkIsNeverRotatedThrough) {
    const std::string other = dir.File("OTHER-GAME");
    fs::create_directory(other);
    std::map<std::string, std::string> others;
    for (int i = 0; i < 25; ++i) {
        const std::string name = NameAt(kChristmas - i * 60);
        others[name] = "the other game's book " + std::to_string(i);
        WriteBytes(other + "/" + name, others[name]);
    }
    fs::create_directory_symlink(other, folder);
    ASSERT_TRUE(MakeBook(3, 20, 'a')->SaveData(dat));
    GQuestLst book;
    book.LoadData(dat);
    for (char tag : {'b', 'c', 'd'}) {
        auto* entry = new GQuestRec("day", std::string(20, tag), qkFreeEntry);
        entry->InsertNew(book.First, book.TakeId());
        ASSERT_TRUE(book.SaveData(dat));
        EXPECT_EQ(ReadBytes(dat), BytesOf(book));
    }
    std::map<std::string, std::string> there;
    for (const std::string& name : FilesIn(other)) {
        there[name] = ReadBytes(other + "/" + name);
    }
    EXPECT_EQ(there, others);
    EXPECT_TRUE(fs::is_symlink(folder));
    EXPECT_TRUE(ListBackups(dat).empty());
    EXPECT_EQ(shown, std::vector<std::string>{Cp1251("Не могу сохранить резервную копию: ") +
                                              std::strerror(ENOTDIR)});
}

// A link put in the folder's place while the save runs, once the backup is linked in: the
// rotation does not follow it, and the backup is in the folder the save had opened.
TEST_F(SavedBackups, aLinkSwappedInDuringTheSaveIsNotFollowed) {
    const std::string other = dir.File("OTHER-GAME");
    fs::create_directory(other);
    fs::create_directory(folder);
    for (int i = 0; i < 25; ++i) {
        WriteBytes(other + "/" + NameAt(kChristmas - i * 60), "other");
        WriteBytes(folder + "/" + NameAt(kChristmas - i * 60), "ours");
    }
    ASSERT_TRUE(MakeBook(3, 20, 'a')->SaveData(dat));
    const std::string old = ReadBytes(dat);
    const std::size_t ours = FilesIn(folder).size();
    const std::string moved = dir.File("moved.backups");
    SetLinkFunction([&](int fromDir, const char* from, int toDir, const char* to) {
        const int result = ::linkat(fromDir, from, toDir, to, 0);
        fs::rename(folder, moved);
        fs::create_directory_symlink(other, folder);
        return result;
    });
    ASSERT_TRUE(MakeBook(4, 20, 'b')->SaveData(dat));
    EXPECT_EQ(FilesIn(other).size(), 25u);
    EXPECT_EQ(ReadBytes(moved + "/" + NameAt(now)), old);
    EXPECT_EQ(FilesIn(moved).size(), ours + 1) << "the rotation, finding a link, removed nothing";
}

// An empty data file is an empty book, as documented; it holds no book to go back to, so the
// save over it keeps none, and a save after it keeps the book it replaces as usual.
TEST_F(SavedBackups, anEmptyDataFileIsAnEmptyBookAndKeptAsNoBackup) {
    WriteBytes(dat, "");
    GQuestLst book;
    book.LoadData(dat);
    EXPECT_FALSE(book.LoadDamaged());
    EXPECT_FALSE(book.LoadUnreadable());
    EXPECT_EQ(book.First->Next, nullptr);
    ASSERT_TRUE(book.SaveData(dat));
    EXPECT_FALSE(fs::exists(folder));
    const std::string first = ReadBytes(dat);
    now += 60;
    ASSERT_TRUE(MakeBook(3, 20, 'a')->SaveData(dat));
    EXPECT_EQ(Kept(), (std::map<std::string, std::string>{{NameAt(now), first}}));
    EXPECT_TRUE(shown.empty());
}

// Where the backup cannot be kept the save goes on all the same, and says so once.
struct UnkeptCase {
    const char* name;
    // Makes the backup folder unusable; false where this system cannot.
    bool (*spoil)(const std::string& folder, std::unique_ptr<Tmpfs>& fsys);
    int reason;
};

void PrintTo(const UnkeptCase& c, std::ostream* os) {
    *os << c.name;
}

class UnkeptBackup : public SavedBackups, public testing::WithParamInterface<UnkeptCase> {};

TEST_P(UnkeptBackup, failsNoSaveAndIsToldOnce) {
    const UnkeptCase& c = GetParam();
    ASSERT_TRUE(MakeBook(300, 200, 'a')->SaveData(dat));
    std::unique_ptr<Tmpfs> fsys;
    if (!c.spoil(folder, fsys)) {
        GTEST_SKIP() << (fsys ? fsys->Why() : "cannot spoil the folder here");
    }
    GQuestLst book;
    book.LoadData(dat);
    for (char tag : {'b', 'c'}) {
        auto* entry = new GQuestRec("day", std::string(20, tag), qkFreeEntry);
        entry->InsertNew(book.First, book.TakeId());
        ASSERT_TRUE(book.SaveData(dat));
        EXPECT_EQ(ReadBytes(dat), BytesOf(book));
    }
    EXPECT_EQ(shown, std::vector<std::string>{Cp1251("Не могу сохранить резервную копию: ") +
                                              std::strerror(c.reason)});
    if (fs::is_directory(folder)) {
        EXPECT_TRUE(FilesIn(folder).empty()) << "a half-made copy was left";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnkeptBackup,
    testing::Values(UnkeptCase{"folderNameTakenByAFile",
                               [](const std::string& folder, std::unique_ptr<Tmpfs>&) {
                                   WriteBytes(folder, "a file");
                                   return true;
                               },
                               ENOTDIR},
                    UnkeptCase{"fullDisk",
                               [](const std::string& folder, std::unique_ptr<Tmpfs>& fsys) {
                                   fsys = std::make_unique<Tmpfs>(folder, "size=16k");
                                   return fsys->Mounted();
                               },
                               ENOSPC},
                    UnkeptCase{"readOnlyFolder",
                               [](const std::string& folder, std::unique_ptr<Tmpfs>& fsys) {
                                   fsys = std::make_unique<Tmpfs>(folder, "size=1m");
                                   return fsys->Mounted() && fsys->RemountReadOnly();
                               },
                               EROFS}),
    [](const testing::TestParamInfo<UnkeptCase>& row) { return std::string(row.param.name); });

} // namespace
