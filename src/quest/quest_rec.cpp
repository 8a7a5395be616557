#include "quest/quest_rec.h"

#include "core/pooling.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::string_view kDateOpen = "<FONT COLOR=\"9F0000\">";
constexpr std::string_view kDateClose = "</FONT><BR>";

void EraseFirst(BookText& s, std::string_view marker) {
    const std::size_t at = s.find(marker);
    if (at != BookText::npos) {
        s.erase(at, marker.size());
    }
}

// The blocks records come from: each block is aligned to its size, so that a record's block
// is found from its address. A block that holds no record any more goes back to the heap.
class RecordPool {
public:
    void* Take() {
        Block* block = open_;
        if (block == nullptr) {
            block = new (::operator new (kBlockBytes, std::align_val_t{kBlockBytes})) Block;
            Open(block);
        }
        void* slot = block->freed;
        if (slot != nullptr) {
            block->freed = *static_cast<void**>(slot);
        } else {
            slot = reinterpret_cast<char*>(block) + kFirstSlot + block->neverUsed * kSlot;
            ++block->neverUsed;
        }
        if (++block->used == kSlots) {
            Close(block);
        }
        return slot;
    }

    void Give(void* slot) {
        auto* block = reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(slot) &
                                               ~std::uintptr_t{kBlockBytes - 1});
        if (block->used == kSlots) {
            Open(block);
        }
        *static_cast<void**>(slot) = block->freed;
        block->freed = slot;
        if (--block->used == 0) {
            Close(block);
            block->~Block();
            ::operator delete (block, std::align_val_t{kBlockBytes});
        }
    }

private:
    static constexpr std::size_t kBlockBytes = std::size_t{64} << 10;
    static constexpr std::size_t kSlot =
        (sizeof(GQuestRec) + alignof(GQuestRec) - 1) / alignof(GQuestRec) * alignof(GQuestRec);

    // At the start of its block; the records follow.
    struct Block {
        Block* prev = nullptr; // among the blocks with a free slot
        Block* next = nullptr;
        void* freed = nullptr; // the slots given back, linked through their first bytes
        std::size_t used = 0;
        std::size_t neverUsed = 0; // the slots after these were never handed out
    };
    static constexpr std::size_t kFirstSlot =
        (sizeof(Block) + alignof(GQuestRec) - 1) / alignof(GQuestRec) * alignof(GQuestRec);
    static constexpr std::size_t kSlots = (kBlockBytes - kFirstSlot) / kSlot;

    void Open(Block* block) {
        block->prev = nullptr;
        block->next = open_;
        if (open_ != nullptr) {
            open_->prev = block;
        }
        open_ = block;
    }
    void Close(Block* block) {
        (block->prev != nullptr ? block->prev->next : open_) = block->next;
        if (block->next != nullptr) {
            block->next->prev = block->prev;
        }
    }

    Block* open_ = nullptr; // the blocks with a free slot
};

thread_local constinit RecordPool pool;

} // namespace

void* GQuestRec::operator new(std::size_t size) {
    if (!kPooled || size != sizeof(GQuestRec)) {
        return ::operator new(size);
    }
    return pool.Take();
}

void GQuestRec::operator delete(void* record, std::size_t size) noexcept {
    if (!kPooled || size != sizeof(GQuestRec)) {
        ::operator delete(record);
        return;
    }
    pool.Give(record);
}

GQuestRec::GQuestRec(std::string_view date, std::string_view text, RecordKind kind)
    : Text(text), Date(date), Kind(kind) {
    EraseFirst(Date, kDateOpen);
    EraseFirst(Date, kDateClose);
    CleanText(Text);
}

namespace {

// The places of c in word: the high bit of every byte that is c, and of no other.
[[maybe_unused]] std::uint64_t PlacesOf(std::uint64_t word, unsigned char c) {
    constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7Fu;
    const std::uint64_t x = word ^ (0x0101010101010101u * c);
    return ~(((x & kLows) + kLows) | x | kLows);
}

// Bit k set where byte k of the sixteen at bytes is a mark: '@', '#' or DEL.
inline unsigned MarksIn16(const char* bytes) {
#if defined(__SSE2__)
    __m128i piece;
    std::memcpy(&piece, bytes, 16);
    const __m128i marks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(piece, _mm_set1_epi8('@')),
                                                    _mm_cmpeq_epi8(piece, _mm_set1_epi8('#'))),
                                       _mm_cmpeq_epi8(piece, _mm_set1_epi8(0x7F)));
    return static_cast<unsigned>(_mm_movemask_epi8(marks));
#else
    unsigned mask = 0;
    for (int half = 0; half < 2; ++half) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + 8 * half, 8);
        const std::uint64_t marks =
            (PlacesOf(word, '@') | PlacesOf(word, '#') | PlacesOf(word, 0x7F)) >> 7;
        // Each byte's low bit gathered into the top byte, byte k's as bit k.
        mask |= static_cast<unsigned>((marks * 0x0102040810204080u) >> 56) << (8 * half);
    }
    return mask;
#endif
}

} // namespace

// Nearly every journal text holds topic marks, a few to a sentence: the marks are found
// sixteen bytes at a time, and the runs of bytes between them are copied sixteen at a time,
// with no test of each byte. A run's last copy may store bytes past its end, which the next
// run overwrites; the buffer has room for them.
std::string_view GQuestRec::CleanInto(std::string_view line, std::vector<char>& buffer) {
    static_assert(std::endian::native == std::endian::little, "byte k of a word is bits 8k on");
    const std::size_t size = line.size();
    if (buffer.size() < size + 16) {
        buffer.resize(size + 16); // grows only
    }
    const char* from = line.data();
    char* to = buffer.data();
    std::size_t kept = 0;   // the bytes placed in the buffer
    std::size_t placed = 0; // the line's bytes before this are placed or dropped
    // Places the line's bytes from placed up to end, which is a mark or the line's end.
    const auto placeUpTo = [&](std::size_t end) {
        std::size_t at = placed;
        for (; at < end && at + 16 <= size; at += 16) {
            std::memcpy(to + kept + (at - placed), from + at, 16);
        }
        for (; at < end; ++at) {
            to[kept + (at - placed)] = from[at];
        }
        kept += end - placed;
        placed = end + 1;
    };
    std::size_t in = 0;
    for (; in + 16 <= size; in += 16) {
        for (unsigned marks = MarksIn16(from + in); marks != 0; marks &= marks - 1) {
            placeUpTo(in + static_cast<std::size_t>(std::countr_zero(marks)));
        }
    }
    for (; in < size; ++in) {
        const char c = from[in];
        if (c == '@' || c == '#' || c == '\x7F') {
            placeUpTo(in);
        }
    }
    if (placed < size) {
        placeUpTo(size);
    }
    return std::string_view(to, kept);
}

void GQuestRec::CleanText(BookText& text) {
    if (text.empty()) {
        return; // a journal entry is made with its text cleaned already, and set after
    }
    std::vector<char> buffer;
    const std::string_view cleaned = CleanInto(text, buffer);
    text.assign(cleaned.data(), cleaned.size());
}

void GQuestRec::InsertAfter(GQuestRec* prev) {
    Prev = prev;
    Next = prev->Next;
    prev->Next = this;
    if (Next != nullptr) {
        Next->Prev = this;
    }
}

void GQuestRec::Place(GQuestRec* start) {
    switch (Kind) {
    case qkFreeEntry:
    case qkFiledEntry: {
        GQuestRec* last = start;
        while (last->Next != nullptr) {
            last = last->Next;
        }
        InsertAfter(last);
        break;
    }
    case qkGroup:
    case qkQuest: {
        const auto belongsBefore = [this](RecordKind k) {
            return k == qkHead || k == qkGroup || (Kind == qkQuest && k == qkQuest);
        };
        // The place is after the last record of the run that starts at the head and holds
        // only kinds that stand before this one. In a chain in kind order that run is found
        // as well by stepping back from start to the run, then on to its end; a start near
        // the place keeps both walks short.
        GQuestRec* at = start;
        while (at->Prev != nullptr && !belongsBefore(at->Kind)) {
            at = at->Prev;
        }
        while (at->Next != nullptr && belongsBefore(at->Next->Kind)) {
            at = at->Next;
        }
        InsertAfter(at);
        break;
    }
    default:
        break; // the head and unknown kinds are not placed
    }
}

void GQuestRec::InsertNew(GQuestRec* start, std::uint32_t id) {
    Place(start);
    Id = id;
}

void GQuestRec::InsertLoaded(GQuestRec* start) {
    Place(start);
}

void GQuestRec::Unlink() {
    if (Prev != nullptr) {
        Prev->Next = Next;
    }
    if (Next != nullptr) {
        Next->Prev = Prev;
    }
    Prev = nullptr;
    Next = nullptr;
}

void GQuestRec::MoveAfter(GQuestRec* target) {
    if (Kind != target->Kind) {
        return;
    }
    Unlink();
    InsertAfter(target);
}

void GQuestRec::AssignTo(const GQuestRec* target) {
    switch (Kind) {
    case qkFreeEntry:
        Kind = qkFiledEntry;
        if (target->Kind == qkQuest) {
            OwnerId = target->Id;
        } else if (target->Kind == qkFiledEntry) {
            OwnerId = target->OwnerId;
        }
        break;
    case qkFiledEntry:
    case qkQuest: {
        const RecordKind ownerKind = Kind == qkQuest ? qkGroup : qkQuest;
        if (target->Kind == ownerKind) {
            OwnerId = target->Id;
        } else if (target->Kind == Kind) {
            OwnerId = target->OwnerId;
        }
        break;
    }
    default:
        break;
    }
}

void GQuestRec::Release() {
    if (Kind == qkFiledEntry) {
        Kind = qkFreeEntry;
        OwnerId = 0;
    }
}
