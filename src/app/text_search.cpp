#include "app/text_search.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<unsigned char, 256> MakeFoldTable() {
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i) {
        table[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
    }
    const auto pair = [&table](int upper, int lower) {
        table[static_cast<std::size_t>(upper)] = static_cast<unsigned char>(lower);
    };
    for (int c = 'A'; c <= 'Z'; ++c) {
        pair(c, c + 0x20);
    }
    for (int c = 0xC0; c <= 0xDF; ++c) { // А to Я
        pair(c, c + 0x20);
    }
    pair(0xA8, 0xB8); // Ё ё
    // The Serbian, Macedonian, Ukrainian and Belarusian letters.
    pair(0x80, 0x90); // Ђ ђ
    pair(0x81, 0x83); // Ѓ ѓ
    pair(0x8A, 0x9A); // Љ љ
    pair(0x8C, 0x9C); // Њ њ
    pair(0x8D, 0x9D); // Ќ ќ
    pair(0x8E, 0x9E); // Ћ ћ
    pair(0x8F, 0x9F); // Џ џ
    pair(0xA1, 0xA2); // Ў ў
    pair(0xA3, 0xBC); // Ј ј
    pair(0xA5, 0xB4); // Ґ ґ
    pair(0xAA, 0xBA); // Є є
    pair(0xAF, 0xBF); // Ї ї
    pair(0xB2, 0xB3); // І і
    pair(0xBD, 0xBE); // Ѕ ѕ
    return table;
}

constexpr std::array<unsigned char, 256> kFold = MakeFoldTable();

void AppendFolded(std::string& out, std::string_view text) {
    const std::size_t at = out.size();
    out.resize(at + text.size());
    std::transform(text.begin(), text.end(), out.begin() + static_cast<std::ptrdiff_t>(at),
                   [](char c) { return static_cast<char>(kFold[static_cast<unsigned char>(c)]); });
    out.push_back('\0');
}

} // namespace

unsigned char FoldCase(unsigned char byte) {
    return kFold[byte];
}

RecordSearch::RecordSearch(const GQuestLst& book) {
    for (GQuestRec* rec = book.First; rec != nullptr; rec = rec->Next) {
        if (rec->Kind != qkGroup && rec->Kind != qkQuest && rec->Kind != qkFreeEntry &&
            rec->Kind != qkFiledEntry) {
            continue;
        }
        starts_.push_back(folded_.size());
        records_.push_back(rec);
        AppendFolded(folded_, rec->Text);
        AppendFolded(folded_, rec->Date);
        AppendFolded(folded_, rec->Note);
    }
}

std::vector<GQuestRec*> RecordSearch::Find(std::string_view pattern) const {
    std::vector<GQuestRec*> found;
    if (pattern.empty()) {
        return found;
    }
    std::string needle(pattern);
    for (char& c : needle) {
        c = static_cast<char>(kFold[static_cast<unsigned char>(c)]);
    }
    const std::string_view haystack(folded_);
    std::size_t at = haystack.find(needle);
    while (at != std::string_view::npos) {
        // The record that holds the match; the search goes on after its end.
        const auto next = std::upper_bound(starts_.begin(), starts_.end(), at);
        const auto index = static_cast<std::size_t>(next - starts_.begin()) - 1;
        found.push_back(records_[index]);
        if (next == starts_.end()) {
            break;
        }
        at = haystack.find(needle, *next);
    }
    return found;
}
