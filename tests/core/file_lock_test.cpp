// A file's lock is its inode's, not its name's: whoever takes a name's lock must find the name
// still leading to the file it locked.

#include "common/temp_dir.h"
#include "core/file_lock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <sys/file.h>

namespace {

// What happens to the name between TryLock's open and its lock, and what TryLock must say.
struct RenamedCase {
    const char* name;
    bool newFileHeld; // the file renamed over the name is held by another
    bool removed;     // the name is removed instead
    FileLock::Result expected;
};

void PrintTo(const RenamedCase& c, std::ostream* os) {
    *os << c.name;
}

class LockWhileRenamed : public testing::TestWithParam<RenamedCase> {
protected:
    void TearDown() override { SetFlockFunction(::flock); }
};

TEST_P(LockWhileRenamed, looksAtWhatTheNameLeadsToOnceLocked) {
    const RenamedCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("TOLVANE.DAT.unsaved");
    const std::string next = dir.File("next");
    WriteBytes(path, "the copy before");
    WriteBytes(next, "the copy after");
    FileLock holder;
    if (c.newFileHeld) {
        ASSERT_EQ(holder.TryLock(next), FileLock::Result::Locked);
    }
    int locks = 0;
    SetFlockFunction([&](int fd, int operation) {
        if (++locks == 1) { // the old file is open and about to be locked: now it loses the name
            if (c.removed) {
                std::remove(path.c_str());
            } else {
                std::rename(next.c_str(), path.c_str());
            }
        }
        return ::flock(fd, operation);
    });
    FileLock lock;
    EXPECT_EQ(lock.TryLock(path), c.expected);
    EXPECT_EQ(lock.Held(), c.expected == FileLock::Result::Locked);
    EXPECT_EQ(lock.Holds(path), c.expected == FileLock::Result::Locked);
    if (c.expected == FileLock::Result::Locked) {
        EXPECT_EQ(locks, 2) << "locked the file that had lost the name";
        FileLock other;
        EXPECT_EQ(other.TryLock(path), FileLock::Result::HeldByAnother);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LockWhileRenamed,
    testing::Values(RenamedCase{"overByAHeldFile", true, false, FileLock::Result::HeldByAnother},
                    RenamedCase{"overByAFreeFile", false, false, FileLock::Result::Locked},
                    RenamedCase{"removed", false, true, FileLock::Result::Unusable}),
    [](const testing::TestParamInfo<RenamedCase>& row) { return std::string(row.param.name); });

// A lock held on a file says nothing of a name once another file has it.
TEST(FileLockHolds, onlyWhileTheNameLeadsToTheLockedFile) {
    TempDir dir;
    const std::string path = dir.File("copy");
    WriteBytes(path, "locked");
    FileLock lock;
    ASSERT_EQ(lock.TryLock(path), FileLock::Result::Locked);
    EXPECT_TRUE(lock.Holds(path));
    WriteBytes(dir.File("new"), "renamed over it");
    ASSERT_EQ(std::rename(dir.File("new").c_str(), path.c_str()), 0);
    EXPECT_TRUE(lock.Held());
    EXPECT_FALSE(lock.Holds(path));
    FileLock other;
    EXPECT_EQ(other.TryLock(path), FileLock::Result::Locked) << "the new file is nobody's";
}

// The descriptors this process has open now.
std::size_t OpenDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// How a lock already held comes to stand for another file: locked anew, or given the lock of
// another (as the rescue copy's lock is, at every refresh of the copy).
struct RetakeCase {
    const char* name;
    std::function<void(FileLock& lock, const std::string& path)> take;
};

void PrintTo(const RetakeCase& c, std::ostream* os) {
    *os << c.name;
}

class LockTakenAgain : public testing::TestWithParam<RetakeCase> {};

// The lock held before is let go, its descriptor closed: one that leaked at each take would,
// after hours of refreshes, leave no descriptor for a save.
TEST_P(LockTakenAgain, letsGoOfTheOneHeldBefore) {
    TempDir dir;
    const std::string first = dir.File("first");
    const std::string second = dir.File("second");
    WriteBytes(first, "one");
    WriteBytes(second, "two");
    FileLock lock;
    ASSERT_EQ(lock.TryLock(first), FileLock::Result::Locked);
    const std::size_t open = OpenDescriptors();
    for (int take = 0; take < 200; ++take) {
        ASSERT_NO_FATAL_FAILURE(GetParam().take(lock, take % 2 == 0 ? second : first));
        ASSERT_TRUE(lock.Held());
    }
    EXPECT_EQ(OpenDescriptors(), open) << "descriptors leaked";
    EXPECT_TRUE(lock.Holds(first));
    GetParam().take(lock, second);
    FileLock other;
    EXPECT_EQ(other.TryLock(first), FileLock::Result::Locked) << "the first is still held";
    EXPECT_EQ(other.TryLock(second), FileLock::Result::HeldByAnother);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LockTakenAgain,
    testing::Values(RetakeCase{"lockedAnew",
                               [](FileLock& lock, const std::string& path) {
                                   ASSERT_EQ(lock.TryLock(path), FileLock::Result::Locked);
                               }},
                    RetakeCase{"givenAnothersLock",
                               [](FileLock& lock, const std::string& path) {
                                   FileLock other;
                                   ASSERT_EQ(other.TryLock(path), FileLock::Result::Locked);
                                   lock = std::move(other);
                               }}),
    [](const testing::TestParamInfo<RetakeCase>& row) { return std::string(row.param.name); });

} // namespace
