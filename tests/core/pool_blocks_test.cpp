#include "core/pool_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Blocks are aligned and whole; those given back are kept, and the next taken are they, the
// last given back first, whole and writable again.
TEST(PoolBlocks, blocksGivenBackAreTheNextTaken) {
    const std::size_t sparesBefore = pool_blocks::Spares();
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
    EXPECT_GE(pool_blocks::Spares(), sparesBefore + 5);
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

} // namespace
