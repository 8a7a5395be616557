#pragma once

#include <cstddef>
#include <cstdint>

// The blocks the book's pools carve their objects from: a mebibyte each, aligned to its size,
// so that an object's block is found from its address. Blocks this large cost little for
// their alignment: the heap keeps the unaligned ends for other uses, and touches a page of
// each at most. Two blocks given back are kept for the next ones taken, so that a book loaded
// again, or made after another, does not have fresh memory mapped and cleared for it; they
// stay with the thread until the program ends.
namespace pool_blocks {
inline constexpr std::size_t kBytes = std::size_t{1} << 20;
void* Take();
void Give(void* block) noexcept;
// The start of the block that bytes, taken from one, lie in.
inline void* BlockOf(void* bytes) {
    return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(bytes) &
                                   ~std::uintptr_t{kBytes - 1});
}
// The blocks kept for reuse: memory the heap counts as in use that no object is in.
std::size_t Spares();
} // namespace pool_blocks
