#include "quest/entry_index.h"

#include <bit>
#include <cstdint>
#include <cstring>

std::size_t EntryIndex::HashOf(std::string_view text) {
    // Every journal text is hashed, and they run to hundreds of bytes: thirty-two bytes a
    // step in four independent lanes, then a finish that spreads every byte into the low bits
    // the table is indexed by. Texts that collide are told apart by comparing them.
    constexpr std::uint64_t kOdd1 = 0x9E3779B97F4A7C15u;
    constexpr std::uint64_t kOdd2 = 0xC2B2AE3D27D4EB4Fu;
    const char* data = text.data();
    const std::size_t size = text.size();
    std::uint64_t lanes[4] = {kOdd1 ^ size, kOdd2, kOdd1 + kOdd2, kOdd1 ^ kOdd2};
    const auto mix = [&lanes](const char* bytes) {
        for (int k = 0; k < 4; ++k) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes + 8 * k, 8);
            lanes[k] = std::rotl((lanes[k] ^ word) * (k % 2 == 0 ? kOdd1 : kOdd2), 31 - 2 * k);
        }
    };
    std::size_t at = 0;
    for (; at + 32 <= size; at += 32) {
        mix(data + at);
    }
    char tail[32] = {};
    if (at < size) {
        std::memcpy(tail, data + at, size - at);
    }
    mix(tail);
    const std::uint64_t a = lanes[0] ^ std::rotl(lanes[2], 23);
    const std::uint64_t b = lanes[1] ^ std::rotl(lanes[3], 41);
    std::uint64_t h = a ^ std::rotl(b, 17);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDu;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53u;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
}

EntryIndex::EntryIndex(std::size_t expected) : slots_(std::bit_ceil(2 * expected + 16)) {
    entries_.reserve(expected);
}

std::size_t EntryIndex::SlotOf(std::string_view text, std::size_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t tag = TagOf(hash);
    std::size_t i = hash & mask;
    while (
        slots_[i].entry != 0 &&
        (slots_[i].tag != tag || std::string_view(entries_[slots_[i].entry - 1]->Text) != text)) {
        i = (i + 1) & mask;
    }
    return i;
}

GQuestRec* EntryIndex::Find(std::string_view text, std::size_t hash) const {
    const Slot& slot = slots_[SlotOf(text, hash)];
    return slot.entry != 0 ? entries_[slot.entry - 1] : nullptr;
}

GQuestRec* EntryIndex::Add(GQuestRec* rec, std::size_t hash) {
    Slot& slot = slots_[SlotOf(rec->Text, hash)];
    if (slot.entry != 0) {
        return entries_[slot.entry - 1];
    }
    entries_.push_back(rec);
    slot = {TagOf(hash), static_cast<std::uint32_t>(entries_.size())};
    if (entries_.size() * 2 > slots_.size()) {
        Grow();
    }
    return rec;
}

void EntryIndex::FetchSlot(std::size_t hash) const {
    __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
}

void EntryIndex::Grow() {
    // The slots keep only part of each hash: the entries are hashed again, in the order they
    // came, which is rare, as the table is made for the journal's size.
    std::vector<Slot>(slots_.size() * 2).swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t k = 0; k < entries_.size(); ++k) {
        const std::size_t hash = HashOf(entries_[k]->Text);
        std::size_t i = hash & mask;
        while (slots_[i].entry != 0) {
            i = (i + 1) & mask;
        }
        slots_[i] = {TagOf(hash), static_cast<std::uint32_t>(k + 1)};
    }
}
