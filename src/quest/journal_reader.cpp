// Merging the game's journal into the book.

#include "core/text_lines.h"
#include "core/trim.h"
#include "quest/quest_lst.h"

#include <memory>
#include <string_view>
#include <unordered_map>

namespace {

bool IsEntry(const GQuestRec* rec) {
    return rec->Kind == qkFreeEntry || rec->Kind == qkFiledEntry;
}

} // namespace

void GQuestLst::ReadJournal(std::string name) {
    // 1. Mark: every journal entry is unseen until the journal names it again.
    GQuestRec* last = First;
    for (GQuestRec* rec = First; rec != nullptr; rec = rec->Next) {
        rec->Seen = !IsEntry(rec);
        last = rec;
    }

    // 2. Load. Nothing has changed yet beyond the marks when this throws.
    TStringList lines;
    lines.LoadFromFile(name);

    // The first journal entry with each text, so that a lookup costs no walk of the chain.
    // Only entries count: a group or quest of the same name does not swallow an entry.
    std::unordered_map<std::string_view, GQuestRec*> entryByText;
    for (GQuestRec* rec = First; rec != nullptr; rec = rec->Next) {
        if (IsEntry(rec)) {
            entryByText.try_emplace(rec->Text, rec);
        }
    }

    // 3. Pair: a date line, a text line, one line passed over; an entry is taken only when
    // at least one more line follows.
    const std::size_t n = lines.Count();
    std::size_t i = 0;
    while (i < n) {
        std::string_view date;
        do {
            date = Trim(lines[i++]);
        } while (date.empty() && i < n);
        std::string_view text;
        while (i < n) {
            text = Trim(lines[i++]);
            if (!text.empty()) {
                break;
            }
        }
        ++i;
        if (i >= n) {
            break;
        }
        auto rec = std::make_unique<GQuestRec>(std::string(date), std::string(text), qkFreeEntry);
        if (rec->Text.empty()) {
            continue; // nothing but markup: no entry to take
        }
        if (const auto known = entryByText.find(rec->Text); known != entryByText.end()) {
            known->second->Seen = true;
            continue;
        }
        ++LastId;
        rec->InsertNew(last, LastId);
        rec->Seen = true;
        last = rec.release();
        entryByText.emplace(last->Text, last);
    }

    // 4. Release the lines.
    lines.Clear();
    entryByText.clear();

    // 5. Prune the entries the journal no longer holds.
    for (GQuestRec* rec = First; rec != nullptr;) {
        GQuestRec* next = rec->Next;
        if (!rec->Seen) {
            rec->Unlink();
            delete rec;
        }
        rec = next;
    }
}
