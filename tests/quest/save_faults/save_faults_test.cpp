// Saving under faults, made to happen for real: read-only files and folders, a full disk,
// a write that fails at any point, a process killed at any moment of a save.

#include "common/failing_read.h"
#include "common/temp_dir.h"
#include "core/cp1251.h"
#include "core/message_dlg.h"
#include "core/safe_file.h"
#include "quest/data_io.h"
#include "quest/quest_lst.h"
#include "quest/save_faults/saved_books.h"
#include "quest/save_faults/tmpfs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <memory>
#include <random>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kCannotCreate = Cp1251("Не могу создать файл для записи");
const std::string kWriteFailed = Cp1251("Ошибка записи файла данных");

class SaveFaults : public testing::Test {
protected:
    TempDir dir;
    std::string dat = dir.File("TOLVANE.DAT");
    std::vector<std::string> shown;
    std::unique_ptr<GQuestLst> oldBook = MakeBook(3, 20, 'o');
    std::unique_ptr<GQuestLst> newBook = MakeBook(40, 200, 'n');

    void SetUp() override {
        SetMessageDlgHandler([this](const std::string& text, TMsgDlgType type, TMsgDlgBtn) {
            EXPECT_EQ(type, mtError);
            shown.push_back(text);
            return mrOk;
        });
    }
    void TearDown() override {
        SetWriteFunction(::write);
        SetLinkFunction(nullptr);
        SetReadFunction(::read);
        SetMessageDlgHandler(nullptr);
    }

    // Saving book over path fails with message and leaves the old file as it was, with
    // nothing new in its folder.
    void ExpectFailedSaveKeepsOldFile(GQuestLst& book, const std::string& path,
                                      const std::string& message) {
        const std::string before = ReadBytes(path);
        const std::vector<std::string> filesBefore = FilesIn(fs::path(path).parent_path());
        shown.clear();
        EXPECT_FALSE(book.SaveData(path));
        EXPECT_EQ(shown, std::vector<std::string>{message});
        EXPECT_EQ(ReadBytes(path), before);
        EXPECT_EQ(FilesIn(fs::path(path).parent_path()), filesBefore) << "the folder changed";
    }
};

TEST_F(SaveFaults, readOnlyDataFileIsNotReplacedEvenForRoot) {
    ASSERT_TRUE(oldBook->SaveData(dat));
    fs::permissions(dat, fs::perms(0444));
    ExpectFailedSaveKeepsOldFile(*newBook, dat, kCannotCreate);
}

TEST_F(SaveFaults, missingFolderCannotCreate) {
    shown.clear();
    EXPECT_FALSE(newBook->SaveData(dir.File("no-such-folder/TOLVANE.DAT")));
    EXPECT_EQ(shown, std::vector<std::string>{kCannotCreate});
    EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

TEST_F(SaveFaults, readOnlyFolderCannotCreate) {
    Tmpfs fsys(dir.Path() / "ro", "size=1m");
    if (!fsys.Mounted()) {
        GTEST_SKIP() << fsys.Why();
    }
    const std::string path = (dir.Path() / "ro" / "TOLVANE.DAT").string();
    ASSERT_TRUE(oldBook->SaveData(path));
    ASSERT_TRUE(fsys.RemountReadOnly()) << std::strerror(errno);
    ExpectFailedSaveKeepsOldFile(*newBook, path, kCannotCreate);
}

TEST_F(SaveFaults, fullDiskKeepsOldFileAndLeavesNoNewOne) {
    Tmpfs fsys(dir.Path() / "small", "size=64k");
    if (!fsys.Mounted()) {
        GTEST_SKIP() << fsys.Why();
    }
    const std::string path = (dir.Path() / "small" / "TOLVANE.DAT").string();
    ASSERT_TRUE(oldBook->SaveData(path));
    const std::unique_ptr<GQuestLst> big = MakeBook(400, 200, 'b');
    ASSERT_GT(BytesOf(*big).size(), 64u * 1024u) << "the new book must not fit";
    ExpectFailedSaveKeepsOldFile(*big, path, kWriteFailed);
}

// A seam that writes at most kBytesPerWrite bytes a call, so that one save takes many calls.
constexpr std::size_t kBytesPerWrite = 512;

ssize_t ShortWrite(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, std::min(size, kBytesPerWrite));
}

int WritesOfANewBookSave() {
    const std::size_t size = BytesOf(*MakeBook(40, 200, 'n')).size();
    return static_cast<int>((size + kBytesPerWrite - 1) / kBytesPerWrite);
}

class FailingNthWrite : public SaveFaults, public testing::WithParamInterface<int> {};

TEST_P(FailingNthWrite, keepsOldFileAndReportsWriteError) {
    ASSERT_TRUE(oldBook->SaveData(dat));
    const int failAt = GetParam();
    int calls = 0;
    SetWriteFunction([&](int fd, const void* data, std::size_t size) -> ssize_t {
        if (++calls == failAt) {
            errno = ENOSPC;
            return -1;
        }
        return ShortWrite(fd, data, size);
    });
    ExpectFailedSaveKeepsOldFile(*newBook, dat, kWriteFailed);
    EXPECT_EQ(calls, failAt) << "the save went on writing after a failed write";
}

INSTANTIATE_TEST_SUITE_P(EveryWriteOfASave, FailingNthWrite,
                         testing::Range(1, WritesOfANewBookSave() + 1));

TEST_F(SaveFaults, shortWriteSeamTakesTheExpectedNumberOfWrites) {
    int calls = 0;
    SetWriteFunction([&](int fd, const void* data, std::size_t size) {
        ++calls;
        return ShortWrite(fd, data, size);
    });
    ASSERT_TRUE(newBook->SaveData(dat));
    EXPECT_EQ(calls, WritesOfANewBookSave());
    EXPECT_GT(calls, 10);
    EXPECT_EQ(ReadBytes(dat), BytesOf(*newBook));
}

// Every stored field of every record after the head, in chain order.
std::string StoredFields(const GQuestLst& book) {
    std::string bytes = BytesOf(book);
    return bytes.substr(39); // the head's values are not read back
}

// Runs a save of the new book over dat in a child process and returns how the child ended.
// stopAfter > 0: the child _exit()s right after its stopAfter-th write.
template <typename Parent>
int SaveInChild(const std::string& dat, GQuestLst& book, int stopAfter, Parent parent) {
    const pid_t child = ::fork();
    if (child == 0) {
        int calls = 0;
        SetWriteFunction([&](int fd, const void* data, std::size_t size) {
            const ssize_t n = ShortWrite(fd, data, size);
            if (++calls == stopAfter) {
                ::_exit(3);
            }
            return n;
        });
        ::_exit(book.SaveData(dat) ? 0 : 1);
    }
    parent(child);
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

TEST_F(SaveFaults, crashAtAnyMomentLeavesTheOldBookOrTheNewOne) {
    const std::string oldBytes = BytesOf(*oldBook);
    const std::string newFields = StoredFields(*newBook);
    const std::string oldFields = StoredFields(*oldBook);
    const auto onDisk = [&] {
        GQuestLst loaded;
        loaded.LoadData(dat);
        EXPECT_FALSE(loaded.LoadDamaged());
        return StoredFields(loaded);
    };

    // Stopped after each write in turn: the rename has not happened, so the old book stays.
    const int writes = WritesOfANewBookSave();
    for (int n = 1; n <= writes; ++n) {
        WriteBytes(dat, oldBytes);
        const int status = SaveInChild(dat, *newBook, n, [](pid_t) {});
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "stop after write " << n;
        EXPECT_EQ(onDisk(), oldFields) << "stopped after write " << n;
    }

    // Killed at random moments: either book, never a mix. The moments spread over one and a
    // half times what a whole save takes here, so that some fall after the rename.
    const auto started = std::chrono::steady_clock::now();
    WriteBytes(dat, oldBytes);
    ASSERT_EQ(SaveInChild(dat, *newBook, 0, [](pid_t) {}), 0);
    const auto saveUs = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - started)
                            .count();
    std::mt19937 random(20261222);
    std::uniform_int_distribution<long> delayUs(0, saveUs * 3 / 2);
    int sawOld = 0;
    int sawNew = 0;
    for (int round = 0; round < 60; ++round) {
        WriteBytes(dat, oldBytes);
        const long delay = delayUs(random);
        SaveInChild(dat, *newBook, 0, [&](pid_t child) {
            ::usleep(static_cast<useconds_t>(delay));
            ::kill(child, SIGKILL);
        });
        const std::string fields = onDisk();
        ASSERT_TRUE(fields == oldFields || fields == newFields)
            << "killed after " << delay << " us";
        ++(fields == oldFields ? sawOld : sawNew);
    }
    RecordProperty("killedBeforeRename", sawOld);
    RecordProperty("killedAfterRename", sawNew);
}

TEST_F(SaveFaults, symbolicLinkReplacesTheFileItNamesAndStaysALink) {
    fs::create_directory(dir.Path() / "real");
    const fs::path target = dir.Path() / "real" / "book.dat";
    ASSERT_TRUE(oldBook->SaveData(target.string()));
    fs::create_symlink("real/book.dat", dat);

    ASSERT_TRUE(newBook->SaveData(dat));
    EXPECT_TRUE(fs::is_symlink(dat));
    EXPECT_EQ(fs::read_symlink(dat), fs::path("real/book.dat"));
    EXPECT_EQ(ReadBytes(target.string()), BytesOf(*newBook));
    EXPECT_EQ(FilesIn(dir.Path() / "real"), std::vector<std::string>{"book.dat"});
}

TEST_F(SaveFaults, newFileKeepsThePermissionBits) {
    ASSERT_TRUE(oldBook->SaveData(dat));
    fs::permissions(dat, fs::perms(0640));
    ASSERT_TRUE(newBook->SaveData(dat));
    EXPECT_EQ(fs::status(dat).permissions(), fs::perms(0640));
    EXPECT_EQ(ReadBytes(dat), BytesOf(*newBook));
}

// A first save, with no old file to take the bits from, gives the new file what any new file
// gets: 0666 less the umask.
class FirstSaveMode : public SaveFaults, public testing::WithParamInterface<mode_t> {};

TEST_P(FirstSaveMode, isTheDefaultLessTheUmask) {
    const mode_t umask = GetParam();
    const mode_t before = ::umask(umask);
    const bool saved = newBook->SaveData(dat);
    ::umask(before);
    ASSERT_TRUE(saved);
    struct stat st {};
    ASSERT_EQ(::stat(dat.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~umask);
    EXPECT_EQ(ReadBytes(dat), BytesOf(*newBook));
}

INSTANTIATE_TEST_SUITE_P(Umasks, FirstSaveMode, testing::Values(022, 077, 002),
                         [](const testing::TestParamInfo<mode_t>& row) {
                             char name[16];
                             std::snprintf(name, sizeof name, "umask%03o", row.param);
                             return std::string(name);
                         });

// A folder named TOLVANE.DAT: loading it reports damage; the first save then moves the folder
// aside as TOLVANE.DAT.bad, whole, and writes the book. Without that load the rename of the
// new file onto the folder fails, and the folder stays as it was.
TEST_F(SaveFaults, dataFileThatIsAFolderIsMovedAsideAfterADamagedLoad) {
    fs::create_directory(dat);
    WriteBytes(dat + "/inside", "keep me");

    shown.clear();
    EXPECT_FALSE(newBook->SaveData(dat));
    EXPECT_EQ(shown, std::vector<std::string>{kWriteFailed});
    EXPECT_EQ(ReadBytes(dat + "/inside"), "keep me");
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"TOLVANE.DAT"});

    GQuestLst book;
    EXPECT_TRUE(book.LoadData(dat));
    EXPECT_TRUE(book.LoadDamaged());
    EXPECT_EQ(book.RecordsLoaded(), 0u);
    shown.clear();
    ASSERT_TRUE(book.SaveData(dat));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(ReadBytes(dat + ".bad/inside"), "keep me");
    EXPECT_EQ(ReadBytes(dat), BytesOf(book));
}

class DamagedFile : public SaveFaults {
protected:
    std::string damaged;
    void SetUp() override {
        SaveFaults::SetUp();
        const std::string whole = BytesOf(*oldBook);
        damaged = whole.substr(0, whole.size() - 5); // the file ends inside its last record
        WriteBytes(dat, damaged);
    }
};

TEST_F(DamagedFile, firstSaveMovesItToBadSecondLeavesBadAlone) {
    GQuestLst book;
    book.LoadData(dat);
    ASSERT_TRUE(book.LoadDamaged());
    EXPECT_EQ(book.RecordsLoaded(), 5u); // head, group, quest, two of the three entries

    ASSERT_TRUE(book.SaveData(dat));
    EXPECT_EQ(ReadBytes(dat + ".bad"), damaged);
    EXPECT_EQ(ReadBytes(dat), BytesOf(book));
    struct stat bad {};
    ASSERT_EQ(::stat((dat + ".bad").c_str(), &bad), 0);

    auto* more = new GQuestRec("later", "one more", qkFreeEntry);
    more->InsertNew(book.First, ++book.LastId);
    ASSERT_TRUE(book.SaveData(dat));
    EXPECT_EQ(ReadBytes(dat), BytesOf(book));
    EXPECT_EQ(ReadBytes(dat + ".bad"), damaged);
    struct stat badAfter {};
    ASSERT_EQ(::stat((dat + ".bad").c_str(), &badAfter), 0);
    EXPECT_EQ(badAfter.st_ino, bad.st_ino);
    EXPECT_TRUE(shown.empty());
}

// The save fails after the damaged file could have been moved: it must still be found under
// its own name, so that the next start reports the damage again instead of an empty book.
TEST_F(DamagedFile, failedWriteLeavesTheDamagedFileInPlace) {
    GQuestLst book;
    book.LoadData(dat);
    ASSERT_TRUE(book.LoadDamaged());
    SetWriteFunction([](int, const void*, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    ExpectFailedSaveKeepsOldFile(book, dat, kWriteFailed);

    SetWriteFunction(::write);
    ASSERT_TRUE(book.SaveData(dat));
    EXPECT_EQ(ReadBytes(dat + ".bad"), damaged);
    EXPECT_EQ(ReadBytes(dat), BytesOf(book));
}

// Where no hard link can be made, a read error part-way through the copy of the damaged file
// fails the save: a .bad that holds only the bytes read before the error is no copy of it.
TEST_F(DamagedFile, readErrorWhileCopyingItWithoutHardLinksFailsTheSave) {
    GQuestLst book;
    book.LoadData(dat);
    ASSERT_TRUE(book.LoadDamaged());
    SetLinkFunction([](int, const char*, int, const char*) {
        errno = EXDEV;
        return -1;
    });
    SetReadFunction(ReadFailingAfter(damaged.size() / 2));
    ExpectFailedSaveKeepsOldFile(book, dat, kWriteFailed);

    SetReadFunction(::read);
    ASSERT_TRUE(book.SaveData(dat));
    EXPECT_EQ(ReadBytes(dat + ".bad"), damaged);
    EXPECT_EQ(ReadBytes(dat), BytesOf(book));
}

// A .bad that cannot be replaced (a folder) does not block the save: the old file is kept
// under the next free name instead, and nothing that stood there is replaced.
TEST_F(DamagedFile, badThatIsAFolderKeepsTheOldFileUnderTheNextFreeName) {
    GQuestLst book;
    book.LoadData(dat);
    ASSERT_TRUE(book.LoadDamaged());
    fs::create_directory(dat + ".bad");
    WriteBytes(dat + ".bad/older", "x");
    WriteBytes(dat + ".bad.1", "an older copy");

    ASSERT_TRUE(book.SaveData(dat));
    EXPECT_EQ(ReadBytes(dat + ".bad.2"), damaged);
    EXPECT_EQ(ReadBytes(dat + ".bad/older"), "x");
    EXPECT_EQ(ReadBytes(dat + ".bad.1"), "an older copy");
    EXPECT_EQ(ReadBytes(dat), BytesOf(book));
    EXPECT_EQ(FilesIn(dir.Path()),
              (std::vector<std::string>{"TOLVANE.DAT", "TOLVANE.DAT.bad", "TOLVANE.DAT.bad.1",
                                        "TOLVANE.DAT.bad.2"}));
    EXPECT_TRUE(shown.empty());
}

// TOLVANE.DAT a link to a file on another filesystem: no hard link can reach across, so the
// damaged file is copied to .bad beside the link, safely.
class DamagedFileOnAnotherFilesystem : public SaveFaults {
protected:
    Tmpfs other{dir.Path() / "other", "size=1m"};
    std::string target = (dir.Path() / "other" / "book.dat").string();
    std::string damaged;
    void SetUp() override {
        SaveFaults::SetUp();
        if (!other.Mounted()) {
            GTEST_SKIP() << other.Why();
        }
        const std::string whole = BytesOf(*oldBook);
        damaged = whole.substr(0, whole.size() - 5);
        WriteBytes(target, damaged);
        fs::create_symlink(target, dat);
    }
};

TEST_F(DamagedFileOnAnotherFilesystem, isCopiedToBad) {
    GQuestLst book;
    book.LoadData(dat);
    ASSERT_TRUE(book.LoadDamaged());
    ASSERT_TRUE(book.SaveData(dat));
    EXPECT_EQ(ReadBytes(dat + ".bad"), damaged);
    EXPECT_EQ(ReadBytes(target), BytesOf(book));
    EXPECT_TRUE(fs::is_symlink(dat));
    EXPECT_EQ(FilesIn(dir.Path()),
              (std::vector<std::string>{"TOLVANE.DAT", "TOLVANE.DAT.bad", "other"}));
    EXPECT_EQ(FilesIn(dir.Path() / "other"), std::vector<std::string>{"book.dat"});
    EXPECT_TRUE(shown.empty());
}

TEST_F(DamagedFileOnAnotherFilesystem, failedCopyWritesNothingAndLeavesNoCopy) {
    GQuestLst book;
    book.LoadData(dat);
    ASSERT_TRUE(book.LoadDamaged());
    int calls = 0;
    SetWriteFunction([&](int fd, const void* data, std::size_t size) -> ssize_t {
        if (++calls == 2) { // the book is one write; the copy's first is the second
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, size);
    });
    ExpectFailedSaveKeepsOldFile(book, dat, kWriteFailed);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(FilesIn(dir.Path() / "other"), std::vector<std::string>{"book.dat"});

    SetWriteFunction(::write);
    ASSERT_TRUE(book.SaveData(dat));
    EXPECT_EQ(ReadBytes(dat + ".bad"), damaged);
}

// Where the copy cannot be made at all (the link's folder is read-only), the save fails and
// the damaged file stays as it was.
TEST_F(DamagedFileOnAnotherFilesystem, noRoomForTheCopyWritesNothing) {
    Tmpfs linkFolder(dir.Path() / "links", "size=1m");
    if (!linkFolder.Mounted()) {
        GTEST_SKIP() << linkFolder.Why();
    }
    const std::string link = (dir.Path() / "links" / "TOLVANE.DAT").string();
    fs::create_symlink(target, link);
    GQuestLst book;
    book.LoadData(link);
    ASSERT_TRUE(book.LoadDamaged());
    ASSERT_TRUE(linkFolder.RemountReadOnly()) << std::strerror(errno);
    ExpectFailedSaveKeepsOldFile(book, link, kWriteFailed);
    EXPECT_EQ(ReadBytes(target), damaged);
    EXPECT_EQ(FilesIn(dir.Path() / "other"), std::vector<std::string>{"book.dat"});
}

// A user for the tests that need the kernel to judge file access as it does for a user: an
// owner of their own, their own group and one supplementary group. Taken on by a child
// process, which only root can do.
constexpr uid_t kUser = 4242;
constexpr gid_t kUserGroup = 4242;
constexpr gid_t kSupplementaryGroup = 5151;
constexpr uid_t kSomeoneElse = 4343;
constexpr gid_t kOtherGroup = 6161;

// Runs what in a child process as that user; the child's exit status, 126 when the user
// could not be taken on, -1 when the child did not exit.
int AsUser(const std::function<int()>& what) {
    const pid_t child = ::fork();
    if (child == 0) {
        const gid_t groups[] = {kUserGroup, kSupplementaryGroup};
        if (::setgroups(2, groups) != 0 || ::setresgid(kUserGroup, kUserGroup, kUserGroup) != 0 ||
            ::setresuid(kUser, kUser, kUser) != 0) {
            ::_exit(126);
        }
        ::_exit(what());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Who saves over a data file of what owner, group, mode and ACL, in a folder of what owner and
// mode, and whether the save goes ahead.
struct WriteRightCase {
    const char* name;
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool saves;
    const char* acl = nullptr; // entries setfacl -m adds to the file's ACL
    mode_t folderMode = 0777;
    uid_t folderOwner = 0;
};

void PrintTo(const WriteRightCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds entries to the ACL of the file at path with setfacl; a reason when that cannot be done
// here (no setfacl, a filesystem without ACLs), empty when done.
std::string AddToAcl(const std::string& entries, const std::string& path) {
    const std::string command = "setfacl -m '" + entries + "' '" + path + "' 2>&1";
    FILE* out = ::popen(command.c_str(), "r");
    if (out == nullptr) {
        return "cannot run setfacl";
    }
    std::string said;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out) != nullptr) {
        said += buffer;
    }
    const int status = ::pclose(out);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return std::string();
    }
    return "setfacl (the acl package) cannot set an ACL here: " + said;
}

class WriteRight : public SaveFaults, public testing::WithParamInterface<WriteRightCase> {};

TEST_P(WriteRight, isJudgedAsTheKernelJudgesItForTheUser) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "taking on another user needs root";
    }
    const WriteRightCase& c = GetParam();
    ASSERT_TRUE(oldBook->SaveData(dat));
    ASSERT_EQ(::chown(dat.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(dat.c_str(), c.mode), 0);
    if (c.acl != nullptr) {
        const std::string why = AddToAcl(c.acl, dat);
        if (!why.empty()) {
            GTEST_SKIP() << why;
        }
    }
    ASSERT_EQ(::chown(dir.Path().c_str(), c.folderOwner, 0), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), c.folderMode), 0);
    const std::string before = ReadBytes(dat);

    // A save refused must be refused before anything is written: the "cannot create" box.
    const int status = AsUser([&] {
        shown.clear();
        if (newBook->SaveData(dat)) {
            return shown.empty() ? 0 : 2;
        }
        return shown == std::vector<std::string>{kCannotCreate} ? 1 : 2;
    });
    ASSERT_EQ(status, c.saves ? 0 : 1);
    EXPECT_EQ(ReadBytes(dat), c.saves ? BytesOf(*newBook) : before);
    // A save that replaced the file kept the old one as its backup.
    const std::vector<std::string> saved = {"TOLVANE.DAT", "TOLVANE.DAT.backups"};
    const std::vector<std::string> refused = {"TOLVANE.DAT"};
    EXPECT_EQ(FilesIn(dir.Path()), c.saves ? saved : refused);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WriteRight,
    testing::Values(WriteRightCase{"ownerWithoutWriteBit_despiteTheGroups", kUser,
                                   kSupplementaryGroup, 0464, false},
                    WriteRightCase{"ownerWithWriteBit", kUser, kOtherGroup, 0644, true},
                    WriteRightCase{"supplementaryGroupWithWriteBit", kSomeoneElse,
                                   kSupplementaryGroup, 0464, true},
                    WriteRightCase{"ownGroupWithWriteBit", kSomeoneElse, kUserGroup, 0464, true},
                    WriteRightCase{"groupWithoutWriteBit_despiteTheOthers", kSomeoneElse,
                                   kSupplementaryGroup, 0446, false},
                    WriteRightCase{"othersWithWriteBit", kSomeoneElse, kOtherGroup, 0446, true},
                    WriteRightCase{"othersWithoutWriteBit", kSomeoneElse, kOtherGroup, 0664, false},
                    WriteRightCase{"aclGrantsTheUser", kSomeoneElse, kOtherGroup, 0444, true,
                                   "u:4242:rw-"},
                    WriteRightCase{"aclGrantsASupplementaryGroup", kSomeoneElse, kOtherGroup, 0444,
                                   true, "g:5151:rw-"},
                    WriteRightCase{"aclDeniesTheUser_despiteTheOthers", kSomeoneElse, kOtherGroup,
                                   0666, false, "u:4242:r--"},
                    WriteRightCase{"stickyFolder_anotherUsersFile", kSomeoneElse, kOtherGroup, 0666,
                                   false, nullptr, 01777},
                    WriteRightCase{"stickyFolder_theUsersOwnFile", kUser, kOtherGroup, 0644, true,
                                   nullptr, 01777},
                    WriteRightCase{"stickyFolderOfTheUser_anotherUsersFile", kSomeoneElse,
                                   kOtherGroup, 0666, true, nullptr, 01777, kUser}),
    [](const testing::TestParamInfo<WriteRightCase>& row) { return std::string(row.param.name); });

// Who saves over a data file of what owner, group and mode, and what the new file gets.
struct OwnershipCase {
    const char* name;
    bool asUser; // else as root
    uid_t owner;
    gid_t group;
    mode_t mode;
    uid_t newOwner;
    gid_t newGroup;
    mode_t newMode;
};

void PrintTo(const OwnershipCase& c, std::ostream* os) {
    *os << c.name;
}

class Ownership : public SaveFaults, public testing::WithParamInterface<OwnershipCase> {};

TEST_P(Ownership, newFileKeepsWhatTheSaverMayGiveIt) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of other owners need root";
    }
    const OwnershipCase& c = GetParam();
    fs::permissions(dir.Path(), fs::perms(0777));
    ASSERT_TRUE(oldBook->SaveData(dat));
    ASSERT_EQ(::chown(dat.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(dat.c_str(), c.mode), 0);

    const auto save = [&] { return newBook->SaveData(dat) && shown.empty() ? 0 : 1; };
    ASSERT_EQ(c.asUser ? AsUser(save) : save(), 0);
    struct stat st {};
    ASSERT_EQ(::stat(dat.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.newOwner);
    EXPECT_EQ(st.st_gid, c.newGroup);
    EXPECT_EQ(st.st_mode & 07777, c.newMode);
    EXPECT_EQ(ReadBytes(dat), BytesOf(*newBook));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Ownership,
    testing::Values(OwnershipCase{"rootKeepsAnotherUsersOwnerAndGroup", false, kSomeoneElse,
                                  kOtherGroup, 0640, kSomeoneElse, kOtherGroup, 0640},
                    OwnershipCase{"writeOnlyBecomesReadWrite", false, kSomeoneElse, kOtherGroup,
                                  0200, kSomeoneElse, kOtherGroup, 0600},
                    OwnershipCase{"userKeepsTheirSupplementaryGroup", true, kUser,
                                  kSupplementaryGroup, 0640, kUser, kSupplementaryGroup, 0640},
                    OwnershipCase{"userInTheGroupBecomesOwnerAndKeepsTheGroup", true, kSomeoneElse,
                                  kSupplementaryGroup, 0660, kUser, kSupplementaryGroup, 0660},
                    OwnershipCase{"userOutsideTheGroupGivesTheirOwn", true, kSomeoneElse,
                                  kOtherGroup, 0666, kUser, kUserGroup, 0666}),
    [](const testing::TestParamInfo<OwnershipCase>& row) { return std::string(row.param.name); });

// Backdates a file by an hour, past any age a leftover must reach.
// Moves the file's modification time by seconds: an hour back by default.
void MakeOld(const std::string& path, time_t seconds = -3600) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + seconds, st.st_mtim.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The hidden temporary files of writes in dir.
std::vector<std::string> TempFilesIn(const fs::path& dir) {
    std::vector<std::string> temps;
    for (const std::string& name : FilesIn(dir)) {
        if (name.starts_with('.') && name.find(".tolvane-tmp-") != std::string::npos) {
            temps.push_back(name);
        }
    }
    return temps;
}

TEST_F(SaveFaults, leftoverOfAKilledSaveIsRemovedByTheNextSave) {
    ASSERT_TRUE(oldBook->SaveData(dat));
    const int status = SaveInChild(dat, *newBook, 3, [](pid_t) {});
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
    const std::vector<std::string> left = TempFilesIn(dir.Path());
    ASSERT_EQ(left.size(), 1u);

    // Young, it might be a save that has not locked its file yet: kept.
    ASSERT_TRUE(oldBook->SaveData(dat));
    EXPECT_EQ(TempFilesIn(dir.Path()), left);

    // Dated an hour ahead of the clock, it was written before the clock was set back.
    MakeOld(dir.File(left[0]), 3600);
    ASSERT_TRUE(oldBook->SaveData(dat));
    EXPECT_TRUE(TempFilesIn(dir.Path()).empty());
    EXPECT_EQ(ReadBytes(dat), BytesOf(*oldBook));

    ASSERT_EQ(SaveInChild(dat, *newBook, 3, [](pid_t) {}), status);
    ASSERT_EQ(TempFilesIn(dir.Path()).size(), 1u);
    MakeOld(dir.File(TempFilesIn(dir.Path())[0]));
    ASSERT_TRUE(oldBook->SaveData(dat));
    EXPECT_TRUE(TempFilesIn(dir.Path()).empty());
}

// Only the exact names of the temporary files (of the data file, its .bad, its rescue copy, or
// a page exported to the game's folder), and only old regular files, are a save's leftovers. The
// names a player may give copies of their own, which the temporary files took before they carried a
// marker, stay.
TEST_F(SaveFaults, leftoverSweepTakesOnlyItsOwnPattern) {
    // An export's, for a page of any name, goes with the save's own.
    const std::vector<std::string> leftovers = {
        ".TOLVANE.DAT.tolvane-tmp-AbCdEf",         ".TOLVANE.DAT.bad.tolvane-tmp-a1B2c3",
        ".TOLVANE.DAT.unsaved.tolvane-tmp-ZZZ999", ".OTHER.DAT.tolvane-tmp-AbCdEf",
        ".TOLVANE.DAT.html.tolvane-tmp-AbCdEf",    ".my journal.html.tolvane-tmp-Q1w2E3"};
    const std::vector<std::string> others = {
        ".TOLVANE.DAT.backup",
        ".TOLVANE.DAT.abcdef",
        ".TOLVANE.DAT.AbCdEf",
        ".TOLVANE.DAT.bad.AbCdEf",
        ".TOLVANE.DAT.unsaved.AbCdEf",
        ".TOLVANE.DAT.tolvane-tmp-AbCdE",
        ".TOLVANE.DAT.tolvane-tmp-AbCdEfG",
        ".TOLVANE.DAT.tolvane-tmp-Ab-dEf",
        ".TOLVANE.DAT.tolvane-tmp.AbCdEf",
        "TOLVANE.DAT.tolvane-tmp-AbCdEf",
        "..tolvane-tmp-AbCdEf", // no name before the marker
        ".page.html.tolvane-tmp-AbCdEf~",
        ".TOLVANE.DAT.unsaved",
        ".TOLVANE.DAT.bad",
    };
    for (const std::string& name : leftovers) {
        WriteBytes(dir.File(name), "a dead copy");
        MakeOld(dir.File(name));
    }
    for (const std::string& name : others) {
        WriteBytes(dir.File(name), "x");
        MakeOld(dir.File(name));
    }
    fs::create_directory(dir.File(".TOLVANE.DAT.tolvane-tmp-Folder"));
    MakeOld(dir.File(".TOLVANE.DAT.tolvane-tmp-Folder"));
    // Of the pattern, but made a moment ago: a save may not have locked it yet.
    WriteBytes(dir.File(".TOLVANE.DAT.unsaved.tolvane-tmp-Young1"), "being written");

    ASSERT_TRUE(oldBook->SaveData(dat));
    std::vector<std::string> expected = others;
    expected.push_back(".TOLVANE.DAT.tolvane-tmp-Folder");
    expected.push_back(".TOLVANE.DAT.unsaved.tolvane-tmp-Young1");
    expected.push_back("TOLVANE.DAT");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesIn(dir.Path()), expected);
}

// A write of a file, and the write after it.
using WriteTo = std::function<bool(GQuestLst& book, const std::string& dat)>;

bool SaveDataFile(GQuestLst& book, const std::string& dat) {
    return book.SaveData(dat);
}

bool WriteRescueCopy(GQuestLst& book, const std::string& dat) {
    return book.SaveUnsaved(dat);
}

// As the export writes its page: no backup.
bool WriteExport(GQuestLst& book, const std::string& dat) {
    bool noBackup = false;
    return ReplaceFile(dat + ".html", BytesOf(book), std::string(), noBackup) ==
           ReplaceResult::Replaced;
}

// As the export writes a page of another name in the game's folder.
bool WriteExportPage(GQuestLst& book, const std::string& dat) {
    bool noBackup = false;
    return ReplaceFile(fs::path(dat).parent_path() / "Журнал, неделя 3.htm", BytesOf(book),
                       std::string(), noBackup) == ReplaceResult::Replaced;
}

// A write killed at its first write(2), and a later write in the same folder.
struct KilledWriteCase {
    const char* name;
    WriteTo killed;
    WriteTo next;
    bool removed; // whether the next write takes the killed one's leftover
};

void PrintTo(const KilledWriteCase& c, std::ostream* os) {
    *os << c.name;
}

class KilledWrite : public SaveFaults, public testing::WithParamInterface<KilledWriteCase> {};

TEST_P(KilledWrite, leavesALeftoverThatTheRightWriteRemoves) {
    const KilledWriteCase& c = GetParam();
    ASSERT_TRUE(oldBook->SaveData(dat));
    const std::vector<std::string> before = FilesIn(dir.Path());
    const pid_t child = ::fork();
    if (child == 0) {
        SetWriteFunction([](int fd, const void* data, std::size_t size) {
            (void)!::write(fd, data, size);
            ::_exit(3);
            return ssize_t{0};
        });
        ::_exit(c.killed(*newBook, dat) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
    std::vector<std::string> left;
    for (const std::string& name : FilesIn(dir.Path())) {
        if (!std::binary_search(before.begin(), before.end(), name)) {
            left.push_back(name);
        }
    }
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0].find(".tolvane-tmp-"), std::string::npos) << left[0];
    MakeOld(dir.File(left[0]));

    ASSERT_TRUE(c.next(*oldBook, dat));
    EXPECT_EQ(fs::exists(dir.File(left[0])), !c.removed) << left[0];
}

INSTANTIATE_TEST_SUITE_P(
    Table, KilledWrite,
    testing::Values(
        KilledWriteCase{"dataFile_byTheNextSave", SaveDataFile, SaveDataFile, true},
        KilledWriteCase{"rescueCopy_byTheDataFilesSave", WriteRescueCopy, SaveDataFile, true},
        KilledWriteCase{"rescueCopy_byTheNextRescueCopy", WriteRescueCopy, WriteRescueCopy, true},
        KilledWriteCase{"export_byTheNextExport", WriteExport, WriteExport, true},
        KilledWriteCase{"export_byTheDataFilesSave", WriteExport, SaveDataFile, true},
        KilledWriteCase{"exportOfAnyName_byTheDataFilesSave", WriteExportPage, SaveDataFile, true},
        KilledWriteCase{"dataFile_notByAnExport", SaveDataFile, WriteExport, false}),
    [](const testing::TestParamInfo<KilledWriteCase>& row) { return std::string(row.param.name); });

// Another copy of the program saving, or exporting, at the same time: its temporary file,
// however old it looks, is locked by it and stays, and its write then ends as usual.
struct RunningWriteCase {
    const char* name;
    WriteTo write;
    const char* written; // the file it writes, in the game's folder
};

void PrintTo(const RunningWriteCase& c, std::ostream* os) {
    *os << c.name;
}

class RunningWrite : public SaveFaults, public testing::WithParamInterface<RunningWriteCase> {};

TEST_P(RunningWrite, inAnotherProcessIsLeftAloneBySave) {
    const RunningWriteCase& c = GetParam();
    ASSERT_TRUE(oldBook->SaveData(dat));
    int ready[2];
    int go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        bool waited = false;
        SetWriteFunction([&](int fd, const void* data, std::size_t size) {
            if (!waited) {
                waited = true;
                char signal = 'r';
                (void)!::write(ready[1], &signal, 1);
                (void)!::read(go[0], &signal, 1);
            }
            return ::write(fd, data, size);
        });
        ::_exit(c.write(*newBook, dat) ? 0 : 1);
    }
    char ch = 0;
    ASSERT_EQ(::read(ready[0], &ch, 1), 1);
    const std::vector<std::string> writing = TempFilesIn(dir.Path());
    ASSERT_EQ(writing.size(), 1u);
    MakeOld(dir.File(writing[0]));

    const std::unique_ptr<GQuestLst> third = MakeBook(5, 30, 't');
    EXPECT_TRUE(third->SaveData(dat));
    EXPECT_EQ(TempFilesIn(dir.Path()), writing);

    ASSERT_EQ(::write(go[1], &ch, 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadBytes(dir.File(c.written)), BytesOf(*newBook));
    EXPECT_TRUE(TempFilesIn(dir.Path()).empty());
    for (const int fd : {ready[0], ready[1], go[0], go[1]}) {
        ::close(fd);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RunningWrite,
                         testing::Values(RunningWriteCase{"save", SaveDataFile, "TOLVANE.DAT"},
                                         RunningWriteCase{"export", WriteExportPage,
                                                          "Журнал, неделя 3.htm"}),
                         [](const testing::TestParamInfo<RunningWriteCase>& row) {
                             return std::string(row.param.name);
                         });

} // namespace
