#include "core/pool_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <vector>

namespace {

// Every block kept for reuse is taken before each test and given back after it, so that the
// blocks a test takes are freshly mapped whatever the tests before it gave back.
class PoolBlocks : public testing::Test {
protected:
    void SetUp() override {
        while (pool_blocks::Spares() > 0) {
            held_.push_back(pool_blocks::Take());
        }
    }
    void TearDown() override {
        pool_blocks::SetTakenBackAtOnce(false);
        for (void* block : held_) {
            pool_blocks::Give(block);
        }
    }

private:
    std::vector<void*> held_;
};

bool AllBytesAre(const void* start, std::size_t size, unsigned char value) {
    const auto* bytes = static_cast<const unsigned char*>(start);
    return std::all_of(bytes, bytes + size, [value](unsigned char b) { return b == value; });
}

// Memory of the test's own at exactly start, or nullptr where something is mapped there.
void* MapAt(std::uintptr_t start, std::size_t size) {
    void* wanted = reinterpret_cast<void*>(start);
    void* mapped = ::mmap(wanted, size, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    if (mapped != wanted) { // a system that takes the address as a hint only
        ::munmap(mapped, size);
        return nullptr;
    }
    return mapped;
}

// Blocks are aligned and whole; those given back are kept, and the next taken are they, the
// last given back first, whole and writable again.
TEST_F(PoolBlocks, blocksGivenBackAreTheNextTaken) {
    const std::size_t takenBefore = pool_blocks::Taken();
    std::vector<void*> blocks;
    for (int i = 0; i < 5; ++i) {
        blocks.push_back(pool_blocks::Take());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks.back()) % pool_blocks::kBytes, 0u);
        std::memset(blocks.back(), i, pool_blocks::kBytes);
    }
    EXPECT_EQ(pool_blocks::Taken(), takenBefore + 5);
    for (void* block : blocks) {
        pool_blocks::Give(block);
    }
    EXPECT_EQ(pool_blocks::Taken(), takenBefore);
    EXPECT_EQ(pool_blocks::Spares(), 5u);
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        void* block = pool_blocks::Take();
        EXPECT_EQ(block, *it);
        std::memset(block, 0x5a, pool_blocks::kBytes);
        EXPECT_EQ(static_cast<unsigned char*>(block)[pool_blocks::kBytes - 1], 0x5a);
    }
    for (void* block : blocks) {
        pool_blocks::Give(block);
    }
}

// A block given back is lent to the system whole and no further: once the system has taken
// the lent pages, the block reads as zeros when taken again, and live memory right below and
// right above it, as any other mapping of the program may lie, keeps its bytes.
TEST_F(PoolBlocks, aBlockGivenBackLendsTheSystemItsOwnPagesOnly) {
#if !defined(MADV_FREE)
    GTEST_SKIP() << "blocks are not lent where the system has no lending";
#endif
    constexpr std::size_t kSide = std::size_t{64} << 10;
    std::vector<void*> taken;
    void* block = nullptr;
    void* below = nullptr;
    void* above = nullptr;
    // The test's pages go where a block's own mapping left room beside it.
    for (int attempt = 0; attempt < 8; ++attempt) {
        taken.push_back(pool_blocks::Take());
        const auto start = reinterpret_cast<std::uintptr_t>(taken.back());
        below = MapAt(start - kSide, kSide);
        above = MapAt(start + pool_blocks::kBytes, kSide);
        if (below != nullptr && above != nullptr) {
            block = taken.back();
            break;
        }
        for (void* side : {below, above}) {
            if (side != nullptr) {
                ::munmap(side, kSide);
            }
        }
    }
    ASSERT_NE(block, nullptr) << "no room beside any block for the test's own pages";
    std::memset(below, 0xb1, kSide);
    std::memset(above, 0xa1, kSide);
    std::memset(block, 0x5a, pool_blocks::kBytes);

    pool_blocks::SetTakenBackAtOnce(true);
    pool_blocks::Give(block);
    EXPECT_TRUE(AllBytesAre(below, kSide, 0xb1)) << "the pages below the block were lent";
    EXPECT_TRUE(AllBytesAre(above, kSide, 0xa1)) << "the pages above the block were lent";
    ASSERT_EQ(pool_blocks::Take(), block);
    EXPECT_TRUE(AllBytesAre(block, pool_blocks::kBytes, 0)) << "the block was not lent whole";

    for (void* each : taken) {
        pool_blocks::Give(each);
    }
    ::munmap(below, kSide);
    ::munmap(above, kSide);
}

} // namespace
