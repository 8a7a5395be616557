#include "core/pool_blocks.h"

#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace {

// The blocks given back, the last given back at the end. The list lives apart from its
// blocks, whose pages the system may take back, and is never freed, so that books destroyed
// late in a thread's life can still give theirs back.
thread_local constinit void** spares = nullptr;
thread_local constinit std::size_t spareCount = 0;
thread_local constinit std::size_t spareRoom = 0;
thread_local constinit std::size_t takenCount = 0;
thread_local constinit bool takenBackAtOnce = false;

void Unmap(std::uintptr_t start, std::uintptr_t end) noexcept {
    if (end > start) {
        ::munmap(reinterpret_cast<void*>(start), end - start);
    }
}

// A fresh block: twice its size is mapped, and all but an aligned block of it is unmapped.
void* MapBlock() {
    void* mapped = ::mmap(nullptr, 2 * pool_blocks::kBytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const auto end = start + 2 * pool_blocks::kBytes;
    const auto block = (start + pool_blocks::kBytes - 1) & ~std::uintptr_t{pool_blocks::kBytes - 1};
    Unmap(start, block);
    Unmap(block + pool_blocks::kBytes, end);
#if defined(MADV_HUGEPAGE)
    // Only a wish: where the system has no huge pages to give, the block has small ones.
    ::madvise(reinterpret_cast<void*>(block), pool_blocks::kBytes, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(block);
}

bool RoomForOneMoreSpare() noexcept {
    if (spareCount < spareRoom) {
        return true;
    }
    const std::size_t room = spareRoom == 0 ? 64 : 2 * spareRoom;
    void* grown = std::realloc(spares, room * sizeof(void*));
    if (grown == nullptr) {
        return false;
    }
    spares = static_cast<void**>(grown);
    spareRoom = room;
    return true;
}

} // namespace

void* pool_blocks::Take() {
    void* block = spareCount > 0 ? spares[--spareCount] : MapBlock();
    ++takenCount;
    return block;
}

void pool_blocks::Give(void* block) noexcept {
    --takenCount;
    if (!RoomForOneMoreSpare()) {
        ::munmap(block, kBytes);
        return;
    }
#if defined(MADV_FREE)
    // Lent to the system until taken again: it takes the pages back only when it runs short,
    // and a block whose pages it left costs nothing to reuse.
    ::madvise(block, kBytes, takenBackAtOnce ? MADV_DONTNEED : MADV_FREE);
#endif
    spares[spareCount++] = block;
}

std::size_t pool_blocks::Taken() {
    return takenCount;
}

std::size_t pool_blocks::Spares() {
    return spareCount;
}

void pool_blocks::SetTakenBackAtOnce(bool atOnce) {
    takenBackAtOnce = atOnce;
}
