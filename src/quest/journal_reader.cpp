// Merging the game's journal into the book.

#include "core/cp1251.h"
#include "core/message_dlg.h"
#include "core/text_lines.h"
#include "core/trim.h"
#include "quest/entry_index.h"
#include "quest/quest_lst.h"

#include <algorithm>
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

// Asks the processor for the record a few places after k, and for the text of the one
// before it, so that both are in the cache by the time the walk over entries gets there.
void FetchAhead(const std::vector<GQuestRec*>& entries, std::size_t k) {
    constexpr std::size_t kAhead = 8;
    if (k + 2 * kAhead < entries.size()) {
        __builtin_prefetch(entries[k + 2 * kAhead]);
    }
    if (k + kAhead < entries.size()) {
        __builtin_prefetch(entries[k + kAhead]->Text.data());
    }
}

// How far ahead of an index insert its slot is asked for.
constexpr std::size_t kSlotsAhead = 8;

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
    // collects the entries in chain order, for the lookups and the prune below, and hashes
    // their texts: it waits on each record's link anyway, so the text of the one a few places
    // back, asked for when the walk passed it, is hashed meanwhile.
    std::vector<GQuestRec*> entries;
    std::vector<std::size_t> hashes;
    constexpr std::size_t kHashLag = 8;
    GQuestRec* last = First;
    for (GQuestRec* rec = First; rec != nullptr; rec = rec->Next) {
        rec->Seen = !IsEntry(rec);
        if (!rec->Seen) {
            __builtin_prefetch(rec->Text.data());
            entries.push_back(rec);
            if (entries.size() > kHashLag) {
                hashes.push_back(EntryIndex::HashOf(entries[hashes.size()]->Text));
            }
        }
        last = rec;
    }
    while (hashes.size() < entries.size()) {
        hashes.push_back(EntryIndex::HashOf(entries[hashes.size()]->Text));
    }

    // The first journal entry with each text, so that a lookup costs no walk of the chain.
    // Only entries count: a group or quest of the same name does not swallow an entry. A
    // large book does not fit the cache, so slots are fetched ahead.
    EntryIndex entryByText(entries.size() + lines.Count() / 3);
    // The entries that another one before them in the chain shadows: a lookup never finds
    // them. A book the reader made holds none; an old data file may.
    std::vector<const GQuestRec*> shadowed;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (k + kSlotsAhead < entries.size()) {
            entryByText.FetchSlot(hashes[k + kSlotsAhead]);
        }
        if (!entryByText.Add(entries[k], hashes[k])) {
            shadowed.push_back(entries[k]);
        }
    }
    std::sort(shadowed.begin(), shadowed.end());

    // 3. Pair: a date line, a text line, one line passed over; an entry is taken only when
    // at least one more line follows.
    //
    // The journal mostly comes in chain order, so the record after the last one found is
    // tried before the index. It is taken only where the index would give it: an entry with
    // the text that no entry before it shadows.
    GQuestRec* guess = entries.empty() ? nullptr : entries.front();
    std::size_t guessed = 0; // the guesses taken, as the place to fetch the chain ahead
    const std::size_t n = lines.Count();
    std::size_t i = 0;
    std::string text;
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
        text.assign(textLine);
        GQuestRec::CleanText(text);
        if (text.empty()) {
            continue; // nothing but markup: no entry to take
        }
        GQuestRec* known = nullptr;
        std::size_t hash = 0;
        if (guess != nullptr && IsEntry(guess) && guess->Text == text &&
            !std::binary_search(shadowed.begin(), shadowed.end(), guess)) {
            known = guess;
            FetchAhead(entries, ++guessed);
        } else {
            hash = EntryIndex::HashOf(text);
            known = entryByText.Find(text, hash);
        }
        if (known != nullptr) {
            known->Seen = true;
            guess = known->Next;
            continue;
        }
        // The text is clean already; the constructor cleans only the date.
        auto* rec = new GQuestRec(std::string(date), std::string(), qkFreeEntry);
        rec->Text = text;
        rec->InsertNew(last, TakeId());
        rec->Seen = true;
        last = rec;
        entryByText.Add(rec, hash);
        guess = nullptr;
    }

    // 4. Release the lines.
    lines.Clear();

    // 5. Prune the entries the journal no longer holds. Every record that can be unseen now
    // was collected in step 1, in chain order. Filings and notes are the player's work: they
    // go only when the player agrees.
    std::vector<GQuestRec*> vanished;
    std::size_t worked = 0;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        FetchAhead(entries, k);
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
