#include "core/pool_blocks.h"

#include <new>

namespace {

constexpr std::size_t kSpares = 2;

// A block kept for reuse, linked through its first bytes.
struct Spare {
    Spare* next;
};

thread_local constinit Spare* spares = nullptr;
thread_local constinit std::size_t spareCount = 0;

} // namespace

void* pool_blocks::Take() {
    if (Spare* spare = spares; spare != nullptr) {
        spares = spare->next;
        --spareCount;
        spare->~Spare();
        return spare;
    }
    return ::operator new (kBytes, std::align_val_t{kBytes});
}

void pool_blocks::Give(void* block) noexcept {
    if (spareCount < kSpares) {
        spares = new (block) Spare{spares};
        ++spareCount;
        return;
    }
    ::operator delete (block, std::align_val_t{kBytes});
}

std::size_t pool_blocks::Spares() {
    return spareCount;
}
