#include "quest/quest_rec.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view kDateOpen = "<FONT COLOR=\"9F0000\">";
constexpr std::string_view kDateClose = "</FONT><BR>";

void EraseFirst(std::string& s, std::string_view marker) {
    const std::size_t at = s.find(marker);
    if (at != std::string::npos) {
        s.erase(at, marker.size());
    }
}

} // namespace

GQuestRec::GQuestRec(std::string date, std::string text, RecordKind kind)
    : Text(std::move(text)), Date(std::move(date)), Kind(kind) {
    EraseFirst(Date, kDateOpen);
    EraseFirst(Date, kDateClose);
    CleanText(Text);
}

void GQuestRec::CleanText(std::string& text) {
    // Every journal text passes here, so the bytes go eight at a time: a word holding none of
    // the three is moved whole, and only the few words with a mark go byte by byte.
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    const auto holds = [](std::uint64_t word, unsigned char byte) {
        const std::uint64_t x = word ^ (kOnes * byte);
        return ((x - kOnes) & ~x & kHighs) != 0;
    };
    const auto kept = [](char c) { return c != '@' && c != '#' && c != '\x7F'; };
    char* data = text.data();
    const std::size_t size = text.size();
    std::size_t in = 0;
    std::size_t out = 0;
    for (; in + 8 <= size; in += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + in, 8);
        if (!holds(word, '@') && !holds(word, '#') && !holds(word, 0x7F)) {
            std::memcpy(data + out, &word, 8);
            out += 8;
            continue;
        }
        for (std::size_t i = in; i < in + 8; ++i) {
            if (kept(data[i])) {
                data[out++] = data[i];
            }
        }
    }
    for (; in < size; ++in) {
        if (kept(data[in])) {
            data[out++] = data[in];
        }
    }
    text.resize(out);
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
