#pragma once

#include "quest/quest_rec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class GQuestLst;

// What one command changed in a book, recorded as it changes it, so that the change can be
// taken back and done again exactly. A command tells the step before it changes a record's
// fields (Touch), and makes every change to the chain through the step (Insert, MoveAfter,
// Remove), which logs where each record stood and stands. The step keeps only what the command
// touched: a snapshot of each touched record's fields and the log of its moves.
//
// Undo and redo are one operation, Swap: the fields held are exchanged with the records', and
// the log is replayed backwards or forwards, each record put back after the record it stood
// after at that moment, which restores the chain exactly whatever order the moves were made
// in. A branch's open or closed state is exchanged only where the command itself opened or
// closed it: a branch the player opens or closes by hand is no step, and no step takes that
// back. A record the command removed stays alive in the step, so that an undo puts back the
// very record, with its Id and its place, and the records of other steps that name it stay
// valid.
class BookStep {
public:
    BookStep(GQuestLst& book, std::string name);
    BookStep(const BookStep&) = delete;
    BookStep& operator=(const BookStep&) = delete;
    // Frees the records the step holds on the side of it the book does not stand on.
    ~BookStep();

    // What the step is called in the menus: "Удалить квест «Дорога»", in Windows-1251.
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Before rec's flags (kind, status, marks, Id, owner, branch) change.
    void Touch(GQuestRec* rec);
    // Before rec's name or note changes as well.
    void TouchTexts(GQuestRec* rec);
    // rec's Seen mark was seen before it was set, in the same command: recorded as if touched
    // then. Nothing where rec was touched already.
    void TouchSeen(GQuestRec* rec, bool seen);
    // Sets rec's branch open or closed, as a part of this step.
    void SetExpanded(GQuestRec* rec, bool expanded);

    // Places rec, which stands in no chain, by its kind with the book's next Id. start is
    // where the walk to its place begins, as for GQuestRec::InsertNew; nullptr: the head.
    void Insert(GQuestRec* rec, GQuestRec* start = nullptr);
    // Moves rec right after target when both are of one kind.
    void MoveAfter(GQuestRec* rec, GQuestRec* target);
    // Takes rec out of the chain; the step holds it from now on.
    void Remove(GQuestRec* rec);
    // Links rec, which stands in no chain, right after after, whatever their kinds, keeping its
    // own Id: a record of another book brought into this one; the book owns it from now on.
    void PlaceAfter(GQuestRec* rec, GQuestRec* after);
    // The book's next Id, as GQuestLst::TakeId gives it; the renumbering it may need first is
    // a part of the step.
    std::uint32_t TakeId();

    // The record to show once the step is taken back or done again.
    void SetFocus(GQuestRec* rec) { focus_ = rec; }
    GQuestRec* Focus() const { return focus_; }

    // Ends the recording: what the command touched without changing it is dropped.
    void Finish();
    // Whether the finished step changes nothing.
    bool Empty() const;
    // Takes the step back where the book stands after it, or does it again where the book
    // stands before it.
    void Swap();
    // Whether the finished step changes a journal entry, or only groups and quests: the list of
    // entries then shows the same either side of it.
    bool ChangesEntries() const { return changesEntries_; }
    // Whether the finished step changes what a load of the saved book would give back: any
    // record but the head, whose stored copy a load discards (a re-read that finds nothing
    // new changes only the head's mark).
    bool ChangesWork() const { return changesWork_; }
    // Whether the book stands before the step (it was taken back).
    bool Undone() const { return undone_; }
    // About how much memory the step holds: its snapshots and log, and the records that stand
    // in no chain on the book's side of it.
    std::size_t Bytes() const { return bytes_; }
    // The step's number in its history, given as it is added.
    std::uint64_t Serial() const { return serial_; }
    void SetSerial(std::uint64_t serial) { serial_ = serial; }

private:
    struct Fields {
        GQuestRec* rec;
        BookText text, note; // only where hasTexts
        bool hasTexts;
        RecordKind kind;
        bool done, seen, expanded;
        std::uint32_t id, ownerId;
        bool ownsExpanded; // the command opened or closed the branch: known once finished
    };
    // rec stood after from (nullptr: in no chain) and was put after to (nullptr: taken out).
    struct Move {
        GQuestRec* rec;
        GQuestRec* from;
        GQuestRec* to;
    };

    Fields& Snapshot(GQuestRec* rec);
    // Whether the move's record stands in no chain on the book's side of the step, so that the
    // step keeps it alive.
    bool Holds(const Move& move) const;
    static void SwapFields(Fields& fields);
    bool InChain(const GQuestRec* rec) const;
    GQuestRec* PlaceOf(const GQuestRec* rec) const;
    void Relink(GQuestRec* rec, GQuestRec* after);
    std::size_t CountBytes() const;

    GQuestLst& book_;
    std::string name_;
    std::vector<Fields> fields_;
    std::vector<Move> moves_;
    std::unordered_map<const GQuestRec*, std::size_t> touched_; // while recording
    std::uint32_t otherLastId_;
    GQuestRec* focus_ = nullptr;
    bool undone_ = false;
    bool changesEntries_ = false;
    bool changesWork_ = false;
    std::size_t bytes_ = 0;
    std::uint64_t serial_ = 0;
};
