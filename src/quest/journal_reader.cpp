// Merging the game's journal into the book.

#include "core/cp1251.h"
#include "core/message_dlg.h"
#include "core/text_lines.h"
#include "core/trim.h"
#include "quest/entry_index.h"
#include "quest/quest_lst.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool IsEntry(const GQuestRec* rec) {
    return rec->Kind == qkFreeEntry || rec->Kind == qkFiledEntry;
}

// An entry the player filed under a quest or wrote a note to.
bool HoldsWork(const GQuestRec* rec) {
    return rec->Kind == qkFiledEntry || !rec->Note.empty();
}

// How far ahead of the walk over entries their texts are asked for; the records themselves
// twice as far, since a text's place is read from its record.
constexpr std::size_t kAhead = 8;

// Whether any of the eight bytes of word is c; it may say yes for a byte above a true one,
// which costs a closer look and no wrong answer.
bool MayHold(std::uint64_t word, unsigned char c) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    const std::uint64_t x = word ^ (kOnes * c);
    return ((x - kOnes) & ~x & kHighs) != 0;
}

// The line's text with every '@', '#' and DEL removed, as GQuestRec::CleanText leaves it,
// written into buffer straight from the line; valid until the next call. Nearly every
// journal text holds topic marks, so the bytes go eight at a time whatever they are, and
// only a word with a mark is gone over again byte by byte, without branches, which the
// marks' places would make unpredictable.
std::string_view CleanInto(std::string_view line, std::vector<char>& buffer) {
    const std::size_t size = line.size();
    if (buffer.size() < size + 8) {
        buffer.resize(size + 8); // room for the last whole word's copy; grows, never shrinks
    }
    const char* from = line.data();
    char* to = buffer.data();
    std::size_t in = 0;
    std::size_t kept = 0;
    for (; in + 8 <= size; in += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, from + in, 8);
        std::memcpy(to + kept, &word, 8);
        if (!MayHold(word, '@') && !MayHold(word, '#') && !MayHold(word, 0x7F)) {
            kept += 8;
            continue;
        }
        for (std::size_t i = in; i < in + 8; ++i) {
            const char c = from[i];
            to[kept] = c;
            kept += (c != '@') & (c != '#') & (c != '\x7F');
        }
    }
    for (; in < size; ++in) {
        const char c = from[in];
        to[kept] = c;
        kept += (c != '@') & (c != '#') & (c != '\x7F');
    }
    return std::string_view(to, kept);
}

} // namespace

void GQuestLst::ReadJournal(std::string name) {
    // 2. Load, before the marks of step 1: the walk that sets them brings the book into the
    // cache for the pairing, and reading the file would push it out again. When the load
    // throws, the marks are set all the same, and nothing else has changed.
    TStringList lines;
    try {
        lines.LoadFromFile(name);
    } catch (...) {
        for (GQuestRec* rec = First; rec != nullptr; rec = rec->Next) {
            rec->Seen = !IsEntry(rec);
        }
        throw;
    }

    // 1. Mark: every journal entry is unseen until the journal names it again. The same walk
    // collects the entries in chain order, for the lookups and the prune below.
    std::vector<GQuestRec*> entries;
    GQuestRec* last = First;
    for (GQuestRec* rec = First; rec != nullptr; rec = rec->Next) {
        rec->Seen = !IsEntry(rec);
        if (!rec->Seen) {
            entries.push_back(rec);
        }
        last = rec;
    }

    // 3. Pair: a date line, a text line, one line passed over; an entry is taken only when
    // at least one more line follows.
    //
    // A lookup gives the first entry in chain order with the text; only entries count, so a
    // group or quest of the same name does not swallow an entry. The journal mostly comes in
    // chain order, so the entries are indexed as the journal reaches them, not before: each
    // text is tried first against the front, the first entry not yet indexed, and is hashed
    // from the journal's bytes, which are in the cache, not from the book's. Every entry
    // before the front is indexed, so the index answers for them; an entry at or past the
    // front comes after all of them in the chain. A text the index lacks walks the front on
    // until the entry with it, indexing every entry it passes.
    EntryIndex entryByText(std::max(entries.size(), lines.Count() / 3));
    std::size_t front = 0;
    const std::size_t n = lines.Count();
    std::size_t i = 0;
    std::vector<char> cleaned;
    while (i < n) {
        std::string_view date;
        do {
            date = Trim(lines[i++]);
        } while (date.empty() && i < n);
        std::string_view textLine;
        while (i < n) {
            textLine = Trim(lines[i++]);
            if (!textLine.empty()) {
                break;
            }
        }
        ++i;
        if (i >= n) {
            break;
        }
        // Cleaned as the text constructor would; a record is made only for a new text.
        const std::string_view text = CleanInto(textLine, cleaned);
        if (text.empty()) {
            continue; // nothing but markup: no entry to take
        }
        const std::size_t hash = EntryIndex::HashOf(text);
        entryByText.FetchSlot(hash); // on its way while the front is compared
        GQuestRec* known = nullptr;
        if (front < entries.size() && entries[front]->Text == text) {
            // The front itself, unless an entry before it holds the same text.
            known = entryByText.Add(entries[front], hash);
            ++front;
            // Asked for here, not in a function of their own: gcc takes a function that only
            // prefetches for one without effect and drops its calls.
            if (front + 2 * kAhead < entries.size()) {
                __builtin_prefetch(entries[front + 2 * kAhead]);
            }
            if (front + kAhead < entries.size()) {
                __builtin_prefetch(entries[front + kAhead]->Text.data());
            }
        } else {
            known = entryByText.Find(text, hash);
            while (known == nullptr && front < entries.size()) {
                GQuestRec* rec = entries[front++];
                const std::size_t recHash = EntryIndex::HashOf(rec->Text);
                GQuestRec* first = entryByText.Add(rec, recHash);
                if (recHash == hash && rec->Text == text) {
                    known = first;
                }
            }
        }
        if (known != nullptr) {
            known->Seen = true;
            continue;
        }
        // The text is clean already; the constructor cleans only the date.
        auto* rec = new GQuestRec(std::string(date), std::string(), qkFreeEntry);
        rec->Text.assign(text);
        rec->InsertNew(last, TakeId());
        rec->Seen = true;
        last = rec;
        entryByText.Add(rec, hash);
    }

    // 4. Release the lines.
    lines.Clear();

    // 5. Prune the entries the journal no longer holds. Every record that can be unseen now
    // was collected in step 1, in chain order. Filings and notes are the player's work: they
    // go only when the player agrees.
    std::vector<GQuestRec*> vanished;
    std::size_t worked = 0;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (k + kAhead < entries.size()) {
            __builtin_prefetch(&entries[k + kAhead]->Seen);
        }
        GQuestRec* rec = entries[k];
        if (!rec->Seen) {
            vanished.push_back(rec);
            worked += HoldsWork(rec) ? 1u : 0u;
        }
    }
    const bool dropWork =
        worked == 0 ||
        MessageDlg(Cp1251("В журнале больше нет записей, разобранных по квестам или с "
                          "примечаниями: ") +
                       std::to_string(worked) + Cp1251(". Удалить их?"),
                   mtConfirmation) == mrYes;
    for (GQuestRec* rec : vanished) {
        if (dropWork || !HoldsWork(rec)) {
            rec->Unlink();
            delete rec;
        }
    }
}
