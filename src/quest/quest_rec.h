#pragma once

#include "core/book_text.h"
#include "quest/record_kind.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TTreeNode; // a node of the quest tree, from the forms layer
class DataReader;
class DataWriter;

// One record of the quest book: a journal entry, a group, a quest, or the chain's head.
class GQuestRec {
public:
    BookText Text; // the entry's text, or the group's or quest's name
    BookText Date; // the entry's date line; empty for the head, groups and quests
    BookText Note; // the user's comment
    RecordKind Kind = qkHead;
    bool Done = false;    // a completed quest
    bool Seen = false;    // the journal reader's mark
    std::uint32_t Id = 0; // unique in the book; 0 for the head
    std::uint32_t OwnerId = 0;
    TTreeNode* Node = nullptr; // the node showing the record; valid until the next tree fill
    bool Expanded = false;     // the record's branch is open in the quest tree
    GQuestRec* Prev = nullptr;
    GQuestRec* Next = nullptr;

    // The text constructor: removes the date markup from date and the bytes '@', '#' and
    // DEL from text. The record stands in no chain.
    GQuestRec(std::string_view date, std::string_view text, RecordKind kind);

    // The data-file constructor: reads one record at the reader's position. When the record
    // cannot be read whole the reader reports it (DataReader::Failed) and the record is
    // not to be used.
    explicit GQuestRec(DataReader& file);

    // The text constructor's cleaning of a text: every '@', '#' and DEL removed.
    static void CleanText(BookText& text);
    // The same cleaning of line, copied into buffer, where it stays valid until the next
    // call with that buffer; the line's own bytes may be gone by then.
    static std::string_view CleanInto(std::string_view line, std::vector<char>& buffer);

    // Records are taken from blocks of many and given back to them, which costs less than the
    // heap and keeps a book's records close together. Not under AddressSanitizer, so that it
    // still sees every record's use after it was freed. A record is freed by the thread that
    // made it, as every book is used by one thread only.
    static void* operator new(std::size_t size);
    static void operator delete(void* record, std::size_t size) noexcept;

    GQuestRec(const GQuestRec&) = delete;
    GQuestRec& operator=(const GQuestRec&) = delete;
    virtual ~GQuestRec() = default;

    void WriteTo(DataWriter& file) const;

    // Places the record, which stands in no chain, by its kind, and sets its Id to id.
    // start is any record of the chain; the place does not depend on it, only the length
    // of the walk does.
    void InsertNew(GQuestRec* start, std::uint32_t id);
    // The same placement for a record read from the data file; Id stays as read.
    void InsertLoaded(GQuestRec* start);

    void Unlink();
    // Links the record, which stands in no chain, right after prev, whatever their kinds: to
    // put a record back where it stood.
    void InsertAfter(GQuestRec* prev);
    // Moves the record right after target when both are of one kind.
    void MoveAfter(GQuestRec* target);
    // Files an entry under a quest, or puts a quest into a group.
    void AssignTo(const GQuestRec* target);
    // Turns a filed entry back into a free one.
    void Release();

private:
    void Place(GQuestRec* start);
};
