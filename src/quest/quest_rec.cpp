#include "quest/quest_rec.h"

#include "core/pool_blocks.h"
#include "core/pooling.h"
#include "quest/topic_marks.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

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
// is found from its address. A block that holds no record any more is given back.
class RecordPool {
public:
    void* Take() {
        Block* block = open_;
        if (block == nullptr) {
            block = new (pool_blocks::Take()) Block;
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
        auto* block = static_cast<Block*>(pool_blocks::BlockOf(slot));
        if (block->used == kSlots) {
            Open(block);
        }
        *static_cast<void**>(slot) = block->freed;
        block->freed = slot;
        if (--block->used == 0) {
            Close(block);
            block->~Block();
            pool_blocks::Give(block);
        }
    }

private:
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
    static constexpr std::size_t kSlots = (pool_blocks::kBytes - kFirstSlot) / kSlot;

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

std::string_view GQuestRec::CleanInto(std::string_view line, std::vector<char>& buffer) {
    if (buffer.size() < line.size() + 16) {
        buffer.resize(line.size() + 16); // grows only
    }
    return std::string_view(buffer.data(), DropTopicMarks(line, buffer.data()));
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
