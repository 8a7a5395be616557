#pragma once

#include "quest/book_step.h"
#include "quest/quest_lst.h"

#include <memory>
#include <string>
#include <vector>

// The commands that change the book, each recorded in the step it is given and naming it.
// None tests more of its records than the window's enable rules leave open.

// The group a new quest goes into when rec is selected: rec itself, a quest's group, or a
// filed entry's quest's group; nullptr where a damaged file left none.
GQuestRec* GroupFor(const GQuestLst& book, GQuestRec* rec);

// Place a new group, or a new quest into group, each made and named but in no chain.
void AddGroup(BookStep& step, GQuestRec* group);
void AddQuest(BookStep& step, GQuestRec* quest, const GQuestRec* group);
// Files entry (free or filed) under target: a quest, or an entry filed under one.
void FileEntry(const GQuestLst& book, BookStep& step, GQuestRec* entry, const GQuestRec* target);
// Files each of entries under target, in their order, each as FileEntry would: one step.
void FileEntries(const GQuestLst& book, BookStep& step, const std::vector<GQuestRec*>& entries,
                 const GQuestRec* target);
// Turns a filed entry back into a free one.
void ReleaseEntry(const GQuestLst& book, BookStep& step, GQuestRec* entry);
// Marks a quest completed, or current again.
void ToggleDone(BookStep& step, GQuestRec* quest);

enum class DeleteResult { Deleted, GroupNotEmpty, NotDeletable };
// Deletes an empty group, or a quest, whose entries become free; a group that still holds a
// record, or a record of another kind, stays.
DeleteResult DeleteRecord(const GQuestLst& book, BookStep& step, GQuestRec* rec);

// Before the edit dialog writes rec's name and note.
void BeginEdit(BookStep& step, GQuestRec* rec);

// The moves a drop in the tree makes: dragged onto target.
enum DropRule { drNone, drReorder, drQuestToGroup, drQuestToQuest, drEntryToQuest };
DropRule DropRuleFor(const GQuestLst& book, const GQuestRec* dragged, const GQuestRec* target);
// Makes the drop's move; false where the rule allows none.
bool Drop(const GQuestLst& book, BookStep& step, GQuestRec* dragged, GQuestRec* target);

// Merges the journal into the book, as GQuestLst::ReadJournal does.
void ReadJournal(GQuestLst& book, BookStep& step, const std::string& name);

// The book a backup of the data file at path holds, where it loads whole; nullptr where it
// is missing, empty, damaged or cannot be read, or lies behind a link. Its head bears the flags of
// the head the file stores.
std::unique_ptr<GQuestLst> LoadBackup(const std::string& path);
// Makes the book what backup holds, a book LoadBackup gave: every record of the book after the
// head goes, and backup's records come in their order, with their Ids and the last Id, and the
// head takes backup's head's flags; backup is left with its head alone. savedAt names the backup in
// the step's name ("26.12.2026 21:05"), Windows-1251.
void RestoreBook(GQuestLst& book, BookStep& step, GQuestLst& backup, const std::string& savedAt);

// "«name»" for a step's name: on one line, and cut short where it is long.
std::string Quoted(const BookText& name);
