// Merging the game's journal into the book.

#include "core/cp1251.h"
#include "core/message_dlg.h"
#include "core/text_lines.h"
#include "core/trim.h"
#include "quest/book_step.h"
#include "quest/entry_index.h"
#include "quest/quest_lst.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

bool IsEntry(const GQuestRec* rec) {
    return rec->Kind == qkFreeEntry || rec->Kind == qkFiledEntry;
}

// An entry the player filed under a quest or wrote a note to.
bool HoldsWork(const GQuestRec* rec) {
    return rec->Kind == qkFiledEntry || !rec->Note.empty();
}

// How far the walk over the chain runs ahead of the pairing, and the prune's fetches ahead of
// itself.
constexpr std::size_t kAhead = 8;

// About how many entries the journal holds, from its size, for the index's first size: one
// that must grow as it fills costs more than the read. A file that cannot be looked at
// makes the read fail anyway.
std::size_t ExpectedEntries(const std::string& name) {
    constexpr std::size_t kBytesPerEntry = 256; // a date line, a text of a few sentences, <P>
    struct stat file {};
    return ::stat(name.c_str(), &file) == 0
               ? static_cast<std::size_t>(file.st_size) / kBytesPerEntry
               : 0;
}

// The walk over the chain that marks every record unseen or not and collects the entries in
// chain order, taken a few records at a time as the pairing reaches them: a large book is
// scattered over memory that is not in the cache, and each record's fetch, asked for a step
// ahead, is then on its way while a journal entry is worked on, not waited for in a walk of
// its own.
class EntryWalk {
public:
    explicit EntryWalk(GQuestRec* first) : next_(first), last_(first) {}

    // Walks on until count entries are collected or the chain ends; whether they are.
    bool Reach(std::size_t count) {
        while (entries_.size() < count && next_ != nullptr) {
            Step();
        }
        return entries_.size() >= count;
    }
    void Finish() { Reach(static_cast<std::size_t>(-1)); }

    const std::vector<GQuestRec*>& Entries() const { return entries_; }
    // Whether each entry was seen before the walk marked it, and the other records the walk
    // marked seen that were not.
    const std::vector<char>& EntriesSeenBefore() const { return seenBefore_; }
    const std::vector<GQuestRec*>& MarkedSeen() const { return markedSeen_; }
    // Every mark as it was before the walk.
    void PutMarksBack() const {
        for (std::size_t k = 0; k < entries_.size(); ++k) {
            entries_[k]->Seen = seenBefore_[k] != 0;
        }
        for (GQuestRec* rec : markedSeen_) {
            rec->Seen = false;
        }
    }
    // The last record walked: once the walk has ended, the last of the chain.
    GQuestRec* Last() const { return last_; }

private:
    void Step() {
        GQuestRec* rec = next_;
        const bool seenBefore = rec->Seen;
        rec->Seen = !IsEntry(rec);
        if (rec->Seen && !seenBefore) {
            markedSeen_.push_back(rec);
        }
        if (!rec->Seen) {
            entries_.push_back(rec);
            seenBefore_.push_back(seenBefore ? 1 : 0);
            // The whole text, for the comparison with the journal's some entries on.
            const BookText& text = rec->Text;
            for (std::size_t at = 0; at < text.size(); at += 64) {
                __builtin_prefetch(text.data() + at);
            }
        }
        last_ = rec;
        next_ = rec->Next;
        if (next_ != nullptr) {
            // The text's place, the kind and the link lie on up to three cache lines.
            __builtin_prefetch(next_);
            __builtin_prefetch(&next_->Kind);
            __builtin_prefetch(&next_->Next);
        }
    }

    std::vector<GQuestRec*> entries_;
    std::vector<char> seenBefore_;
    std::vector<GQuestRec*> markedSeen_;
    GQuestRec* next_;
    GQuestRec* last_;
};

} // namespace

void GQuestLst::ReadJournal(std::string name, BookStep* step) {
    // Without a step of the caller's, one of its own, which frees the removed entries.
    BookStep ownStep(*this, std::string());
    BookStep& changes = step != nullptr ? *step : ownStep;

    // 1. Mark: every journal entry is unseen until the journal names it again. The walk that
    // sets the marks goes on with the pairing below, which names only records it has passed;
    // it collects the entries in chain order, for the lookups and the prune.
    EntryWalk walk(First);
    const std::vector<GQuestRec*>& entries = walk.Entries();

    // 2 and 3. Load and pair: a date line, a text line, one line passed over; an entry is
    // taken only when at least one more line follows. The lines are paired as the file is
    // read, a piece at a time, so its bytes are still in the cache; new entries are made but
    // placed in the chain only once the whole file has been read unchanged. When the load
    // throws, the marks are put back: the book is as it was.
    //
    // A lookup gives the first entry in chain order with the text; only entries count, so a
    // group or quest of the same name does not swallow an entry. The journal mostly comes in
    // chain order, so the entries are indexed as the journal reaches them, not before: each
    // text is tried first against the front, the first entry not yet indexed, and is hashed
    // from the journal's bytes, which are in the cache, not from the book's. Every entry
    // before the front is indexed, so the index answers for them; an entry at or past the
    // front comes after all of them in the chain. A text the index lacks walks the front on
    // until the entry with it, indexing every entry it passes.
    EntryIndex entryByText(ExpectedEntries(name));
    std::vector<std::unique_ptr<GQuestRec>> fresh; // new entries, in the journal's order
    std::size_t front = 0;
    // An entry as the journal gives it. Its text line is cleaned and hashed as soon as it
    // comes, and its slot asked for; the entry is taken only once the next one has been read
    // as well, or the journal has ended, so that the slot has long arrived by then.
    struct ReadEntry {
        std::string date; // kept, as the piece it came in may be gone when the entry is taken
        std::vector<char> cleaned;
        std::string_view text; // in cleaned
        std::size_t hash = 0;  // of text
    };
    std::array<ReadEntry, 2> readEntries;
    ReadEntry* reading = &readEntries[0];
    ReadEntry* waiting = nullptr; // read whole and to be taken, the next time one is
    const auto prepare = [&](std::string_view textLine) {
        // Cleaned as the text constructor would; a record is made only for a new text.
        reading->text = GQuestRec::CleanInto(textLine, reading->cleaned);
        if (!reading->text.empty()) {
            reading->hash = EntryIndex::HashOf(reading->text);
            entryByText.FetchSlot(reading->hash);
        }
    };
    const auto take = [&](const ReadEntry& entry) {
        const std::string_view text = entry.text;
        const std::size_t hash = entry.hash;
        if (text.empty()) {
            return; // nothing but markup: no entry to take
        }
        walk.Reach(front + 2 * kAhead); // a step or so a journal entry, ahead of the front
        GQuestRec* known = nullptr;
        if (front < entries.size() && entries[front]->Text == text) {
            // The front itself, unless an entry before it holds the same text.
            known = entryByText.Add(entries[front], hash);
            ++front;
        } else {
            known = entryByText.Find(text, hash);
            while (known == nullptr && walk.Reach(front + 1)) {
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
            return;
        }
        // The text is clean already; the constructor cleans only the date.
        auto rec = std::make_unique<GQuestRec>(entry.date, std::string_view(), qkFreeEntry);
        rec->Text.assign(text);
        rec->Seen = true;
        entryByText.Add(rec.get(), hash);
        fresh.push_back(std::move(rec));
    };
    // The entry just read may be taken: the one before it is, and it waits in its turn.
    const auto readWhole = [&] {
        if (waiting != nullptr) {
            take(*waiting);
        }
        waiting = reading;
        reading = reading == &readEntries[0] ? &readEntries[1] : &readEntries[0];
    };
    enum class Next { Date, Text, PassedOver, OneMore } next = Next::Date;
    try {
        ReadLines(name, [&](std::string_view line) {
            switch (next) {
            case Next::OneMore:
                readWhole();
                next = Next::Date;
                [[fallthrough]]; // the line that let the entry be taken may be a date
            case Next::Date:
                if (const std::string_view trimmed = Trim(line); !trimmed.empty()) {
                    reading->date.assign(trimmed);
                    next = Next::Text;
                }
                break;
            case Next::Text:
                if (const std::string_view trimmed = Trim(line); !trimmed.empty()) {
                    prepare(trimmed);
                    next = Next::PassedOver;
                }
                break;
            case Next::PassedOver:
                next = Next::OneMore;
                break;
            }
        });
        if (waiting != nullptr) {
            take(*waiting);
        }
    } catch (...) {
        walk.PutMarksBack();
        throw;
    }

    // 4. Place the new entries. First the walk ends, so that it never takes one of them for a
    // record of the book; then every mark the read changed is noted, and the entries the
    // journal no longer holds are found for step 5 (every record that can be unseen now was
    // collected by the walk of step 1, in chain order). The marks are noted before any new Id
    // is given: the first may have to give every record a new one, which records each record
    // as it stands then, with the read's marks.
    walk.Finish();
    for (GQuestRec* rec : walk.MarkedSeen()) {
        changes.TouchSeen(rec, false);
    }
    std::vector<GQuestRec*> vanished;
    std::size_t worked = 0;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (k + kAhead < entries.size()) {
            __builtin_prefetch(&entries[k + kAhead]->Seen);
        }
        GQuestRec* rec = entries[k];
        if (rec->Seen != (walk.EntriesSeenBefore()[k] != 0)) {
            changes.TouchSeen(rec, !rec->Seen);
        }
        if (!rec->Seen) {
            vanished.push_back(rec);
            worked += HoldsWork(rec) ? 1u : 0u;
        }
    }

    // Each goes after the last, with the next Id.
    GQuestRec* last = walk.Last();
    for (std::size_t k = 0; k < fresh.size(); ++k) {
        if (k + kAhead < fresh.size()) {
            // Made while the whole journal was read, so no longer in the cache.
            __builtin_prefetch(&fresh[k + kAhead]->Kind);
        }
        changes.Insert(fresh[k].get(), last);
        last = fresh[k].release();
    }

    // 5. Prune the entries the journal no longer holds. Filings and notes are the player's
    // work: they go only when the player agrees.
    const bool dropWork =
        worked == 0 ||
        MessageDlg(Cp1251("В журнале больше нет записей, разобранных по квестам или с "
                          "примечаниями: ") +
                       std::to_string(worked) + Cp1251(". Удалить их?"),
                   mtConfirmation, mbNo) == mrYes;
    for (GQuestRec* rec : vanished) {
        if (dropWork || !HoldsWork(rec)) {
            changes.Remove(rec);
        }
    }
}
