// The order in which a save makes its changes durable: the new file written and synced before
// it takes the data file's name, the folder synced after; the old file linked as a backup, or
// after a damaged load to .bad, while it still stands under its own name.

#include "common/temp_dir.h"
#include "core/backup_files.h"
#include "core/cp1251.h"
#include "core/message_dlg.h"
#include "core/safe_file.h"
#include "quest/quest_lst.h"
#include "quest/save_faults/saved_books.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kWriteFailed = Cp1251("Ошибка записи файла данных");

// A name as a step shows it: "folder" for the test's folder, a temporary file's random
// letters as "*".
std::string StepName(const fs::path& dir, const std::string& path) {
    if (fs::path(path) == dir) {
        return "folder";
    }
    std::string name = fs::path(path).filename().string();
    constexpr std::string_view kMarker = ".tolvane-tmp-";
    constexpr std::size_t kRandomPart = 6;
    if (name.size() > kMarker.size() + kRandomPart && name[0] == '.' &&
        name.compare(name.size() - kRandomPart - kMarker.size(), kMarker.size(), kMarker) == 0) {
        name.replace(name.size() - kRandomPart, kRandomPart, "*");
    }
    return name;
}

std::string PathOf(int fd) {
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "?";
}

// Puts seams in for write, fsync, link and rename that note each call as a step ("write X",
// "fsync X", "link FROM TO", "rename FROM TO"; a run of writes to one file is one step) and
// then make it, or fail it with EIO when it is one of the steps named to fail.
class SaveSteps : public testing::Test {
protected:
    TempDir dir;
    std::string dat = dir.File("TOLVANE.DAT");
    std::vector<std::string> steps;
    std::vector<std::string> shown;
    std::vector<std::string> failing;

    void SetUp() override {
        SetMessageDlgHandler([this](const std::string& text, TMsgDlgType, TMsgDlgBtn) {
            shown.push_back(text);
            return mrOk;
        });
        SetWriteFunction([this](int fd, const void* data, std::size_t size) -> ssize_t {
            const std::string step = "write " + StepName(dir.Path(), PathOf(fd));
            if (steps.empty() || steps.back() != step) {
                steps.push_back(step);
            }
            return ::write(fd, data, size);
        });
        SetSyncFunction([this](int fd) {
            return Step("fsync " + StepName(dir.Path(), PathOf(fd)), [fd] { return ::fsync(fd); });
        });
        SetLinkFunction([this](int fromDir, const char* from, int toDir, const char* to) {
            return Step("link " + Names(from, to),
                        [=] { return ::linkat(fromDir, from, toDir, to, 0); });
        });
        SetRenameFunction([this](const char* from, const char* to) {
            return Step("rename " + Names(from, to), [=] { return ::rename(from, to); });
        });
        SetBackupClock([] { return std::time_t{1798308333}; }); // 2026-12-26 18:05:33 UTC
    }
    void TearDown() override {
        SetWriteFunction(::write);
        SetSyncFunction(::fsync);
        SetLinkFunction(nullptr);
        SetRenameFunction(::rename);
        SetBackupClock(nullptr);
        SetMessageDlgHandler(nullptr);
    }

    std::string Names(const char* from, const char* to) const {
        return StepName(dir.Path(), from) + " " + StepName(dir.Path(), to);
    }
    template <typename Call> int Step(const std::string& step, Call call) {
        steps.push_back(step);
        if (std::find(failing.begin(), failing.end(), step) != failing.end()) {
            errno = EIO;
            return -1;
        }
        return call();
    }
};

// What stands before a save, and whether the save keeps the old file as .bad.
enum class Before { NoFile, GoodFile, DamagedFile };

// A book loaded from dat as it stands (a damaged file ends inside its last record).
std::unique_ptr<GQuestLst> Prepare(Before before, const std::string& dat, std::string& damaged) {
    if (before == Before::GoodFile) {
        WriteBytes(dat, BytesOf(*MakeBook(3, 20, 'o')));
    } else if (before == Before::DamagedFile) {
        const std::string whole = BytesOf(*MakeBook(3, 20, 'o'));
        damaged = whole.substr(0, whole.size() - 5);
        WriteBytes(dat, damaged);
    }
    auto book = std::make_unique<GQuestLst>();
    book->LoadData(dat);
    EXPECT_EQ(book->LoadDamaged(), before == Before::DamagedFile);
    return book;
}

struct OrderCase {
    const char* name;
    Before before;
    const char* failStep; // a step that fails and that the save gets around, or ""
    std::vector<std::string> steps;
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class SaveOrder : public SaveSteps, public testing::WithParamInterface<OrderCase> {};

TEST_P(SaveOrder, makesEachChangeDurableBeforeTheNext) {
    const OrderCase& c = GetParam();
    std::string damaged;
    const std::unique_ptr<GQuestLst> book = Prepare(c.before, dat, damaged);
    failing = {c.failStep};
    steps.clear();
    ASSERT_TRUE(book->SaveData(dat));
    EXPECT_EQ(steps, c.steps);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(ReadBytes(dat), BytesOf(*book));
    if (c.before == Before::DamagedFile) {
        EXPECT_EQ(ReadBytes(dat + ".bad"), damaged);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SaveOrder,
    testing::Values(
        OrderCase{"firstSave",
                  Before::NoFile,
                  "",
                  {"write .TOLVANE.DAT.tolvane-tmp-*", "fsync .TOLVANE.DAT.tolvane-tmp-*",
                   "rename .TOLVANE.DAT.tolvane-tmp-* TOLVANE.DAT", "fsync folder"}},
        OrderCase{"overAGoodFile_linksItAsABackupBeforeTheRename",
                  Before::GoodFile,
                  "",
                  {"write .TOLVANE.DAT.tolvane-tmp-*", "fsync .TOLVANE.DAT.tolvane-tmp-*",
                   "link TOLVANE.DAT TOLVANE-2026-12-26-18-05-33.DAT", "fsync TOLVANE.DAT.backups",
                   "rename .TOLVANE.DAT.tolvane-tmp-* TOLVANE.DAT", "fsync folder"}},
        OrderCase{"afterADamagedLoad_linksTheOldFileBeforeTheRename",
                  Before::DamagedFile,
                  "",
                  {"write .TOLVANE.DAT.tolvane-tmp-*", "fsync .TOLVANE.DAT.tolvane-tmp-*",
                   "link TOLVANE.DAT TOLVANE.DAT.bad.new",
                   "rename TOLVANE.DAT.bad.new TOLVANE.DAT.bad",
                   "rename .TOLVANE.DAT.tolvane-tmp-* TOLVANE.DAT", "fsync folder"}},
        OrderCase{"afterADamagedLoad_withoutHardLinks_copiesAndSyncsTheCopyFirst",
                  Before::DamagedFile,
                  "link TOLVANE.DAT TOLVANE.DAT.bad.new",
                  {"write .TOLVANE.DAT.tolvane-tmp-*", "fsync .TOLVANE.DAT.tolvane-tmp-*",
                   "link TOLVANE.DAT TOLVANE.DAT.bad.new", "write .TOLVANE.DAT.bad.tolvane-tmp-*",
                   "fsync .TOLVANE.DAT.bad.tolvane-tmp-*",
                   "rename .TOLVANE.DAT.bad.tolvane-tmp-* TOLVANE.DAT.bad",
                   "rename .TOLVANE.DAT.tolvane-tmp-* TOLVANE.DAT", "fsync folder"}},
        OrderCase{"folderThatCannotBeSynced_stillSaves",
                  Before::GoodFile,
                  "fsync folder",
                  {"write .TOLVANE.DAT.tolvane-tmp-*", "fsync .TOLVANE.DAT.tolvane-tmp-*",
                   "link TOLVANE.DAT TOLVANE-2026-12-26-18-05-33.DAT", "fsync TOLVANE.DAT.backups",
                   "rename .TOLVANE.DAT.tolvane-tmp-* TOLVANE.DAT", "fsync folder"}}),
    [](const testing::TestParamInfo<OrderCase>& row) { return std::string(row.param.name); });

// A step that fails the save: the data file keeps the bytes it had, the new file is gone, and
// a damaged file is still found under its own name by the next start.
struct FailedStepCase {
    const char* name;
    Before before;
    const char* failStep;
    bool noHardLinks; // the link to .bad fails, so that the old file is copied
    bool keptAsBad;   // the damaged file was also kept as .bad before the failure
};

void PrintTo(const FailedStepCase& c, std::ostream* os) {
    *os << c.name;
}

class FailedStep : public SaveSteps, public testing::WithParamInterface<FailedStepCase> {};

TEST_P(FailedStep, leavesTheOldBytesUnderTheDataFilesName) {
    const FailedStepCase& c = GetParam();
    std::string damaged;
    const std::unique_ptr<GQuestLst> book = Prepare(c.before, dat, damaged);
    const std::string before = ReadBytes(dat);
    failing = {c.failStep};
    if (c.noHardLinks) {
        failing.push_back("link TOLVANE.DAT TOLVANE.DAT.bad.new");
    }
    steps.clear();
    EXPECT_FALSE(book->SaveData(dat));
    EXPECT_EQ(shown, std::vector<std::string>{kWriteFailed});
    ASSERT_NE(std::find(steps.begin(), steps.end(), c.failStep), steps.end())
        << "the step never came";
    EXPECT_EQ(steps.back(), c.failStep) << "the save went on after the failure";
    EXPECT_TRUE(fs::is_regular_file(dat));
    EXPECT_EQ(ReadBytes(dat), before);
    std::vector<std::string> expected{"TOLVANE.DAT"};
    if (c.keptAsBad) {
        expected.push_back("TOLVANE.DAT.bad");
        EXPECT_EQ(ReadBytes(dat + ".bad"), damaged);
    }
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FailedStep,
    testing::Values(FailedStepCase{"syncOfTheNewFile", Before::GoodFile,
                                   "fsync .TOLVANE.DAT.tolvane-tmp-*", false, false},
                    FailedStepCase{"renameOverAGoodFile", Before::GoodFile,
                                   "rename .TOLVANE.DAT.tolvane-tmp-* TOLVANE.DAT", false, false},
                    FailedStepCase{"syncOfTheNewFile_afterADamagedLoad", Before::DamagedFile,
                                   "fsync .TOLVANE.DAT.tolvane-tmp-*", false, false},
                    FailedStepCase{"syncOfTheCopy_withoutHardLinks", Before::DamagedFile,
                                   "fsync .TOLVANE.DAT.bad.tolvane-tmp-*", true, false},
                    FailedStepCase{"finalRename_afterADamagedLoad", Before::DamagedFile,
                                   "rename .TOLVANE.DAT.tolvane-tmp-* TOLVANE.DAT", false, true},
                    FailedStepCase{"finalRename_afterADamagedLoad_withoutHardLinks",
                                   Before::DamagedFile,
                                   "rename .TOLVANE.DAT.tolvane-tmp-* TOLVANE.DAT", true, true}),
    [](const testing::TestParamInfo<FailedStepCase>& row) { return std::string(row.param.name); });

} // namespace

namespace {

// The rescue copy is written as safely as the data file: one whose flush to disk fails is no
// copy, for a power cut would lose it. The copy before, where there is one, stays as it was.
struct RescueSyncCase {
    const char* name;
    bool copyBefore;
};

void PrintTo(const RescueSyncCase& c, std::ostream* os) {
    *os << c.name;
}

class RescueCopySync : public SaveSteps, public testing::WithParamInterface<RescueSyncCase> {};

TEST_P(RescueCopySync, thatFailsWritesNoCopy) {
    const std::string unsaved = GQuestLst::UnsavedName(dat);
    const std::unique_ptr<GQuestLst> book = MakeBook(3, 20, 'o');
    std::vector<std::string> expected;
    std::string before;
    if (GetParam().copyBefore) {
        ASSERT_TRUE(book->SaveUnsaved(dat));
        before = ReadBytes(unsaved);
        expected = {"TOLVANE.DAT.unsaved", "TOLVANE.DAT.unsaved.state"};
        (new GQuestRec("", "more", qkGroup))->InsertNew(book->First, book->TakeId());
    }
    const std::string failStep = "fsync .TOLVANE.DAT.unsaved.tolvane-tmp-*";
    failing = {failStep};
    steps.clear();
    EXPECT_FALSE(book->SaveUnsaved(dat));
    ASSERT_NE(std::find(steps.begin(), steps.end(), failStep), steps.end()) << "never synced";
    EXPECT_EQ(steps.back(), failStep) << "named after the failure";
    EXPECT_EQ(book->RescueFile(), GetParam().copyBefore ? unsaved : "");
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, expected);
    if (GetParam().copyBefore) {
        EXPECT_EQ(ReadBytes(unsaved), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RescueCopySync,
                         testing::Values(RescueSyncCase{"first", false},
                                         RescueSyncCase{"overTheCopyBefore", true}),
                         [](const testing::TestParamInfo<RescueSyncCase>& row) {
                             return std::string(row.param.name);
                         });

} // namespace
