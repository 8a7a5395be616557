#include "quest/book_step.h"

#include "quest/quest_lst.h"

#include <algorithm>
#include <limits>
#include <utility>

BookStep::BookStep(GQuestLst& book, std::string name)
    : book_(book), name_(std::move(name)), otherLastId_(book.LastId) {}

bool BookStep::Holds(const Move& move) const {
    return (undone_ ? move.from : move.to) == nullptr;
}

BookStep::~BookStep() {
    // From the log, finished or not: a record made and taken out by the step has both moves,
    // and only one of them frees it.
    for (const Move& move : moves_) {
        if (Holds(move)) {
            delete move.rec;
        }
    }
}

bool BookStep::InChain(const GQuestRec* rec) const {
    return rec == book_.First || rec->Prev != nullptr;
}

GQuestRec* BookStep::PlaceOf(const GQuestRec* rec) const {
    return rec->Prev; // the head is never moved, and a record in no chain has none
}

BookStep::Fields& BookStep::Snapshot(GQuestRec* rec) {
    const auto [at, made] = touched_.try_emplace(rec, fields_.size());
    if (made) {
        fields_.push_back({rec, BookText(), BookText(), false, rec->Kind, rec->Done, rec->Seen,
                           rec->Expanded, rec->Id, rec->OwnerId, false});
    }
    return fields_[at->second];
}

void BookStep::Touch(GQuestRec* rec) {
    Snapshot(rec);
}

void BookStep::TouchTexts(GQuestRec* rec) {
    Fields& fields = Snapshot(rec);
    if (!fields.hasTexts) {
        fields.text = rec->Text;
        fields.note = rec->Note;
        fields.hasTexts = true;
    }
}

void BookStep::TouchSeen(GQuestRec* rec, bool seen) {
    if (!touched_.contains(rec)) {
        Snapshot(rec).seen = seen;
    }
}

void BookStep::SetExpanded(GQuestRec* rec, bool expanded) {
    if (rec->Expanded != expanded) {
        Touch(rec);
        rec->Expanded = expanded;
    }
}

std::uint32_t BookStep::TakeId() {
    if (book_.LastId == std::numeric_limits<std::uint32_t>::max()) {
        for (GQuestRec* rec = book_.First->Next; rec != nullptr; rec = rec->Next) {
            Touch(rec); // every Id and owner is given anew
        }
    }
    return book_.TakeId();
}

void BookStep::Insert(GQuestRec* rec, GQuestRec* start) {
    rec->InsertNew(start != nullptr ? start : book_.First, TakeId());
    moves_.push_back({rec, nullptr, PlaceOf(rec)});
}

void BookStep::MoveAfter(GQuestRec* rec, GQuestRec* target) {
    if (rec->Kind != target->Kind || rec->Prev == target || rec == target) {
        return; // no move, or one that leaves the chain as it is
    }
    GQuestRec* from = PlaceOf(rec);
    rec->MoveAfter(target);
    moves_.push_back({rec, from, PlaceOf(rec)});
}

void BookStep::Remove(GQuestRec* rec) {
    GQuestRec* from = PlaceOf(rec);
    rec->Unlink();
    moves_.push_back({rec, from, nullptr});
}

void BookStep::PlaceAfter(GQuestRec* rec, GQuestRec* after) {
    rec->InsertAfter(after);
    moves_.push_back({rec, nullptr, PlaceOf(rec)});
}

void BookStep::Finish() {
    touched_ = {};
    // Flags and texts a command touched but left as they were need not be held.
    std::erase_if(fields_, [](Fields& f) {
        const GQuestRec* rec = f.rec;
        if (f.hasTexts && f.text == rec->Text && f.note == rec->Note) {
            f.text = BookText();
            f.note = BookText();
            f.hasTexts = false;
        }
        return !f.hasTexts && f.kind == rec->Kind && f.done == rec->Done && f.seen == rec->Seen &&
               f.expanded == rec->Expanded && f.id == rec->Id && f.ownerId == rec->OwnerId;
    });
    for (Fields& f : fields_) {
        f.ownsExpanded = f.expanded != f.rec->Expanded;
    }
    fields_.shrink_to_fit();
    moves_.shrink_to_fit();
    const auto isEntry = [](RecordKind kind) {
        return kind == qkFreeEntry || kind == qkFiledEntry;
    };
    changesEntries_ =
        std::any_of(fields_.begin(), fields_.end(),
                    [&](const Fields& f) { return isEntry(f.kind) || isEntry(f.rec->Kind); }) ||
        std::any_of(moves_.begin(), moves_.end(),
                    [&](const Move& move) { return isEntry(move.rec->Kind); });
    changesWork_ = !moves_.empty() || otherLastId_ != book_.LastId ||
                   std::any_of(fields_.begin(), fields_.end(),
                               [this](const Fields& f) { return f.rec != book_.First; });
    bytes_ = CountBytes();
}

bool BookStep::Empty() const {
    return fields_.empty() && moves_.empty() && otherLastId_ == book_.LastId;
}

void BookStep::SwapFields(Fields& f) {
    GQuestRec* rec = f.rec;
    std::swap(rec->Kind, f.kind);
    std::swap(rec->Done, f.done);
    std::swap(rec->Seen, f.seen);
    if (f.ownsExpanded) {
        std::swap(rec->Expanded, f.expanded);
    }
    std::swap(rec->Id, f.id);
    std::swap(rec->OwnerId, f.ownerId);
    if (f.hasTexts) {
        std::swap(rec->Text, f.text);
        std::swap(rec->Note, f.note);
    }
}

void BookStep::Relink(GQuestRec* rec, GQuestRec* after) {
    if (InChain(rec)) {
        rec->Unlink();
    }
    if (after != nullptr) {
        rec->InsertAfter(after);
    }
}

void BookStep::Swap() {
    // Each move is undone where the book stands right after it, and done again where it
    // stands right before it: the record it stood after is then in its place again.
    if (undone_) {
        for (const Move& move : moves_) {
            Relink(move.rec, move.to);
        }
    } else {
        for (auto move = moves_.rbegin(); move != moves_.rend(); ++move) {
            Relink(move->rec, move->from);
        }
    }
    for (Fields& f : fields_) {
        SwapFields(f);
    }
    std::swap(book_.LastId, otherLastId_);
    undone_ = !undone_;
    bytes_ = CountBytes();
}

std::size_t BookStep::CountBytes() const {
    std::size_t bytes = sizeof(*this) + name_.capacity() + fields_.capacity() * sizeof(Fields) +
                        moves_.capacity() * sizeof(Move);
    for (const Fields& f : fields_) {
        bytes += f.hasTexts ? f.text.capacity() + f.note.capacity() : 0;
    }
    // The records in no chain on the book's side of the step, which the step keeps alive.
    for (const Move& move : moves_) {
        if (Holds(move)) {
            const GQuestRec* rec = move.rec;
            bytes += sizeof(GQuestRec) + rec->Text.capacity() + rec->Date.capacity() +
                     rec->Note.capacity();
        }
    }
    return bytes;
}
