// The data file and a backup on a disk that fails reads on one range, for real: a FUSE file
// system over a temporary folder (failing_fs) that answers reads of that range with EIO. The
// load ends there as a damaged one at once, the first save keeps the file byte for byte as
// .bad, and a backup on the range counts as unreadable. Where FUSE cannot be had, the tests
// say why they are skipped.

#include "common/temp_dir.h"
#include "core/message_dlg.h"
#include "quest/backup_summary.h"
#include "quest/quest_lst.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// failing_fs mounted over a folder, unmounted with this; Why() tells what kept it from being
// mounted, empty when it is.
class FailingDisk {
public:
    // A failure here doesn't throw. It ends in why_, and the tests turn that into a skip. The
    // constructor returns with an empty why_ only once the mount is visible, so callers may use
    // mountPoint right away.
    FailingDisk(const std::string& folder, const std::string& mountPoint, const std::string& file,
                std::size_t from, std::size_t to)
        : mountPoint_(mountPoint) {
        if (std::string(TOLVANE_FAILING_FS).empty()) {
            why_ = "built without libfuse3 (libfuse3-dev): no failing_fs";
            return;
        }
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            why_ = std::string("/dev/fuse cannot be opened: ") + std::strerror(errno);
            return;
        }
        std::filesystem::create_directory(mountPoint);
        // The device number of the bare folder, taken before the child starts. A mounted file
        // system has a device number of its own, so a changed st_dev is the sign that the mount is
        // up.
        struct stat before {};
        ::stat(mountPoint.c_str(), &before);
        // -f keeps failing_fs in the foreground, so the forked pid stays the one to wait for and
        // does not split off a daemon. -s makes it serve requests on one thread.
        const std::vector<std::string> args = {TOLVANE_FAILING_FS,
                                               folder,
                                               mountPoint,
                                               "--file=" + file,
                                               "--from=" + std::to_string(from),
                                               "--to=" + std::to_string(to),
                                               "-f",
                                               "-s"};
        child_ = ::fork();
        if (child_ == 0) {
            std::vector<char*> argv;
            for (const std::string& arg : args) {
                argv.push_back(const_cast<char*>(arg.c_str()));
            }
            // execv finds the end of the argument list by this null pointer.
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        for (const auto end = Clock::now() + std::chrono::seconds(10); Clock::now() < end;) {
            struct stat now {};
            if (::stat(mountPoint.c_str(), &now) == 0 && now.st_dev != before.st_dev) {
                return;
            }
            int status = 0;
            // The child ended before any mount showed up. It is reaped now, and child_ goes back
            // to -1 so that the destructor neither unmounts nor waits for a pid that may since
            // belong to another process.
            if (::waitpid(child_, &status, WNOHANG) == child_) {
                child_ = -1;
                why_ = "FUSE cannot mount here (failing_fs ended with status " +
                       std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // child_ stays set here, so the destructor still unmounts and ends a process that was
        // merely slow.
        why_ = "failing_fs was not mounted within 10 s";
    }
    // A copy would unmount the same folder and wait for the same child a second time.
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;
    ~FailingDisk() {
        if (child_ <= 0) {
            return;
        }
        // umount2 needs privileges an ordinary user lacks, and fusermount3 does the same lazy
        // unmount without them.
        if (::umount2(mountPoint_.c_str(), MNT_DETACH) != 0) {
            const pid_t unmounter = ::fork();
            if (unmounter == 0) {
                ::execlp("fusermount3", "fusermount3", "-u", "-z", mountPoint_.c_str(), nullptr);
                ::_exit(127);
            }
            ::waitpid(unmounter, nullptr, 0);
        }
        // Unmounting ends the serving process by itself. It gets 5 s for that before SIGKILL, and
        // either way it is reaped.
        for (const auto end = Clock::now() + std::chrono::seconds(5); Clock::now() < end;) {
            if (::waitpid(child_, nullptr, WNOHANG) == child_) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }

    const std::string& Why() const { return why_; }

private:
    std::string mountPoint_;
    pid_t child_ = -1;
    std::string why_;
};

// The failing range: well past the load's first piece, inside a record.
constexpr std::size_t kBadFrom = std::size_t{300} << 10;
// The range starts at byte 307200. The 294th entry covers bytes 306264 to 307309, so the error
// falls within it.
constexpr std::size_t kBadTo = kBadFrom + 4096;

class FailingDiskTest : public testing::Test {
protected:
    // Must stay ahead of folder and mounted, whose initializers call it.
    TempDir dir;
    std::string folder = dir.File("disk");
    std::string mounted = dir.File("mounted");
    std::vector<std::size_t> ends; // where each record ends, the head's first
    std::string full;
    std::vector<std::string> shown;

    void SetUp() override {
        SetMessageDlgHandler([this](const std::string& text, TMsgDlgType, TMsgDlgBtn) {
            shown.push_back(text);
            return mrOk;
        });
        std::filesystem::create_directory(folder);
        GQuestLst book;
        // The head takes 39 bytes; the group takes 39 more plus 1 for its text "G", so it ends at
        // 79.
        ends = {39, 39 + 39 + 1};
        auto* group = new GQuestRec("", "G", qkGroup);
        group->InsertNew(book.First, ++book.LastId);
        for (int i = 0; i < 400; ++i) {
            auto* entry = new GQuestRec(
                "1 June", std::string(1000, static_cast<char>('a' + i % 26)), qkFreeEntry);
            entry->InsertNew(book.First, ++book.LastId);
            // Each entry takes 39 bytes, 1000 of text and 6 for "1 June", 1045 in all. The size
            // check after saving proves these offsets against the real file.
            ends.push_back(ends.back() + 39 + 1000 + 6);
        }
        ASSERT_TRUE(book.SaveData(folder + "/TOLVANE.DAT"));
        full = ReadBytes(folder + "/TOLVANE.DAT");
        ASSERT_EQ(full.size(), ends.back());
    }
    // The handler holds this fixture's address, so it must not outlive the test.
    void TearDown() override { SetMessageDlgHandler(nullptr); }

    // Counts the ends at or before offset, so a record ending exactly there is whole. For byte
    // 307200 that is the head, the group and 293 entries: 295.
    std::size_t WholeBefore(std::size_t offset) const {
        return static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), offset) -
                                        ends.begin());
    }
};

TEST_F(FailingDiskTest, theLoadEndsAtTheReadErrorAtOnceAndTheFirstSaveKeepsTheFileAsBad) {
    const FailingDisk disk(folder, mounted, "TOLVANE.DAT", kBadFrom, kBadTo);
    if (!disk.Why().empty()) {
        GTEST_SKIP() << disk.Why();
    }
    const std::string dat = mounted + "/TOLVANE.DAT";
    GQuestLst loaded;
    const auto start = Clock::now();
    ASSERT_TRUE(loaded.LoadData(dat));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2)) << "the load waited on the disk";
    EXPECT_TRUE(loaded.LoadDamaged()) << "a read error taken for the file's end";
    EXPECT_FALSE(loaded.LoadUnreadable());
    EXPECT_EQ(loaded.UnreadableReason(), std::strerror(EIO));
    // The kernel hands over the pages before the failing one: the first piece at least.
    EXPECT_GE(loaded.RecordsLoaded(), WholeBefore(std::size_t{256} << 10));
    // With the bound above, the count must lie between 252 and 295.
    EXPECT_LE(loaded.RecordsLoaded(), WholeBefore(kBadFrom));

    ASSERT_TRUE(loaded.KeepsOldFileAsBad());
    ASSERT_TRUE(loaded.SaveData(dat));
    EXPECT_EQ(shown, std::vector<std::string>{});
    // Read from the underlying folder, past failing_fs, so the comparison itself cannot meet the
    // read error.
    EXPECT_TRUE(ReadBytes(folder + "/TOLVANE.DAT.bad") == full) << "the damaged file was not kept";
    GQuestLst again;
    ASSERT_TRUE(again.LoadData(dat));
    // At most 295 records were written back, ending by byte 306264, short of the failing range.
    EXPECT_FALSE(again.LoadDamaged()) << "the new file lies on the failing range";
    EXPECT_EQ(again.RecordsLoaded(), loaded.RecordsLoaded());
}

TEST_F(FailingDiskTest, aBackupOnTheFailingRangeIsUnreadableAtOnce) {
    const FailingDisk disk(folder, mounted, "TOLVANE.DAT", kBadFrom, kBadTo);
    if (!disk.Why().empty()) {
        GTEST_SKIP() << disk.Why();
    }
    const auto start = Clock::now();
    const BackupCounts counts = CountBackup(mounted + "/TOLVANE.DAT");
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2)) << "the count waited on the disk";
    EXPECT_FALSE(counts.readable);
    // Whole entries lie ahead of the range, yet none of them is counted once the file is
    // unreadable.
    EXPECT_EQ(counts.entries, 0u);
}

} // namespace
