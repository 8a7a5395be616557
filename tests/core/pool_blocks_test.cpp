#include "core/pool_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Blocks are aligned and whole; two given back are kept and are the next taken, and any
// more go back to the heap.
TEST(PoolBlocks, keepTwoGivenBackForTheNextTaken) {
    std::vector<void*> blocks;
    for (int i = 0; i < 5; ++i) {
        blocks.push_back(pool_blocks::Take());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks.back()) % pool_blocks::kBytes, 0u);
        std::memset(blocks.back(), i, pool_blocks::kBytes);
    }
    EXPECT_EQ(pool_blocks::Spares(), 0u);
    for (void* block : blocks) {
        pool_blocks::Give(block);
    }
    EXPECT_EQ(pool_blocks::Spares(), 2u);
    void* first = pool_blocks::Take();
    void* second = pool_blocks::Take();
    EXPECT_EQ(pool_blocks::Spares(), 0u);
    EXPECT_EQ(first, blocks[1]);
    EXPECT_EQ(second, blocks[0]);
    pool_blocks::Give(first);
    pool_blocks::Give(second);
}

} // namespace
