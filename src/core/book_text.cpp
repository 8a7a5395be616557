#include "core/book_text.h"

#include "core/pool_blocks.h"
#include "core/pooling.h"

#include <new>

namespace {

// Longer texts come from the heap: few texts are this long, and a block keeps room for many.
constexpr std::size_t kLongest = std::size_t{2} << 10;

// At the start of its block, which is aligned to its size, so that a text's block is found
// from its address; the texts follow, one after another.
struct Block {
    std::size_t live = 0; // the texts in the block not yet given back
    std::size_t used = sizeof(Block);
};

// The block texts are taken from; the others are given back with their last text.
thread_local constinit Block* open = nullptr;

void Free(Block* block) {
    block->~Block();
    pool_blocks::Give(block);
}

} // namespace

void* text_pool::Take(std::size_t bytes) {
    if (!kPooled || bytes > kLongest) {
        return ::operator new(bytes);
    }
    if (open == nullptr || pool_blocks::kBytes - open->used < bytes) {
        // A full block stays until its last text goes; an empty one is never full.
        open = new (pool_blocks::Take()) Block;
    }
    void* taken = reinterpret_cast<char*>(open) + open->used;
    open->used += bytes;
    ++open->live;
    return taken;
}

void text_pool::Give(void* bytes, std::size_t size) noexcept {
    if (!kPooled || size > kLongest) {
        ::operator delete(bytes);
        return;
    }
    auto* block = static_cast<Block*>(pool_blocks::BlockOf(bytes));
    if (--block->live > 0) {
        return;
    }
    if (block == open) {
        block->used = sizeof(Block); // empty again: filled anew from its start
    } else {
        Free(block);
    }
}
