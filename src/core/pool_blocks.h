#pragma once

#include <cstddef>
#include <cstdint>

// The blocks the book's pools carve their objects from: two mebibytes each, aligned to their
// size, so that an object's block is found from its address. Each is mapped from the system
// on its own and asked to be one huge page where the system has them: a load fills tens of
// blocks in a row, and the system clears a huge page in one fault where small pages cost a
// fault each, five hundred to the block. Blocks given back are kept for the next ones taken,
// so that a book made after another does not have fresh memory cleared for it, and are lent
// to the system meanwhile: it takes their pages back only when it runs short of memory.
namespace pool_blocks {
inline constexpr std::size_t kBytes = std::size_t{2} << 20;
void* Take();
void Give(void* block) noexcept;
// The start of the block that bytes, taken from one, lie in.
inline void* BlockOf(void* bytes) {
    return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(bytes) &
                                   ~std::uintptr_t{kBytes - 1});
}
// The blocks taken and not given back, which the heap's own figures do not count.
std::size_t Taken();
// The blocks given back and kept for reuse.
std::size_t Spares();
// For tests: the system takes the pages of each block given back at once, as it would when
// short of memory, so that what it took reads back as zeros. The blocks' thread only.
void SetTakenBackAtOnce(bool atOnce);
} // namespace pool_blocks
