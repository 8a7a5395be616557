/*
 * Carries out the user's commands on a book of groups, quests and entries, each described to a
 * BookStep. A command names the step, has it touch a record already in the book before changing
 * that record's fields, and leaves inserting, removing and moving records to the step; most end by
 * setting the record to focus. Records refer to their owner by OwnerId, so a filed entry leads to
 * its quest and a quest to its group through FindById, which may find nothing. Restoring a backup
 * takes two calls: LoadBackup reads and checks it as a separate book, then RestoreBook moves its
 * records over.
 */
#include "quest/book_commands.h"

#include "core/cp1251.h"
#include "core/file_read.h"
#include "quest/data_io.h"

#include <array>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The quest an entry filed under target goes to.
const GQuestRec* QuestOf(const GQuestLst& book, const GQuestRec* target) {
    // A filed entry stands for its owner, while any other target is returned as it is. The lookup
    // can give nullptr, which NameOf turns into an empty name.
    return target->Kind == qkFiledEntry ? book.FindById(target->OwnerId) : target;
}

std::string NameOf(const GQuestRec* rec) {
    return rec != nullptr ? Quoted(rec->Text) : std::string();
}

// The load leaves the stored head out of the chain, but a save writes the head's flags, and the
// journal reader marks it seen: taken from the file's first record, a restored book's save
// writes the backup's bytes to the last.
void TakeStoredHead(const std::string& path, GQuestRec& head) {
    struct stat st {};
    const int fd = OpenToRead(path, st);
    if (fd < 0) {
        return;
    }
    // A head a save wrote holds no texts: its record is a few dozen bytes.
    std::array<char, 256> bytes{};
    const ssize_t got = ReadOn(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (got <= 0) {
        return;
    }
    DataReader reader(std::string_view(bytes.data(), static_cast<std::size_t>(got)));
    const GQuestRec stored(reader);
    // The flags are copied only from a record that was read whole and is a head; otherwise head
    // keeps the flags it had.
    if (!reader.Failed() && stored.Kind == qkHead) {
        head.Done = stored.Done;
        head.Seen = stored.Seen;
        head.Expanded = stored.Expanded;
    }
}

} // namespace

// Makes a one-line name for a step's title. Windows-1251 has one byte a character, so the cut at
// 40 bytes never splits one: a name of 40 stays whole, one of 41 loses its last character and
// gains the ellipsis.
std::string Quoted(const BookText& name) {
    constexpr std::size_t kLongest = 40;
    std::string line;
    for (const char c : std::string_view(name).substr(0, kLongest)) {
        line += c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
    }
    if (name.size() > kLongest) {
        line += '\x85'; // "…" in Windows-1251
    }
    return Cp1251("«") + line + Cp1251("»");
}

// Climbs at most two owners, from filed entry to quest to group. A free entry, or a chain whose
// owner is missing or of another kind, gives nullptr.
GQuestRec* GroupFor(const GQuestLst& book, GQuestRec* rec) {
    GQuestRec* group = rec;
    if (group->Kind == qkFiledEntry) {
        group = book.FindById(group->OwnerId);
    }
    if (group != nullptr && group->Kind == qkQuest) {
        group = book.FindById(group->OwnerId);
    }
    return group != nullptr && group->Kind == qkGroup ? group : nullptr;
}

void AddGroup(BookStep& step, GQuestRec* group) {
    step.SetName(Cp1251("Новая группа ") + Quoted(group->Text));
    step.Insert(group);
    step.SetFocus(group);
}

void AddQuest(BookStep& step, GQuestRec* quest, const GQuestRec* group) {
    step.SetName(Cp1251("Новый квест ") + Quoted(quest->Text));
    step.Insert(quest);
    quest->AssignTo(group); // a new record: nothing of it before the step to keep
    step.SetFocus(quest);
}

void FileEntry(const GQuestLst& book, BookStep& step, GQuestRec* entry, const GQuestRec* target) {
    step.SetName(Cp1251("Добавить запись в квест ") + NameOf(QuestOf(book, target)));
    step.Touch(entry);
    entry->AssignTo(target);
    step.SetFocus(entry);
}

// A single entry gets the wording of FileEntry. An empty list still names the step, with a count
// of 0, but sets no focus; otherwise the last entry gets it.
void FileEntries(const GQuestLst& book, BookStep& step, const std::vector<GQuestRec*>& entries,
                 const GQuestRec* target) {
    if (entries.size() == 1) {
        FileEntry(book, step, entries.front(), target);
        return;
    }
    const GQuestRec* quest = QuestOf(book, target);
    step.SetName(Cp1251("Добавить записи (") + std::to_string(entries.size()) +
                 Cp1251(") в квест ") + NameOf(quest));
    for (GQuestRec* entry : entries) {
        step.Touch(entry);
        entry->AssignTo(target);
    }
    if (!entries.empty()) {
        step.SetFocus(entries.back());
    }
}

void ReleaseEntry(const GQuestLst& book, BookStep& step, GQuestRec* entry) {
    // The title is built first, while the entry still has the Kind and OwnerId that lead to its
    // quest.
    step.SetName(Cp1251("Убрать запись из квеста ") + NameOf(QuestOf(book, entry)));
    step.Touch(entry);
    entry->Release();
    step.SetFocus(entry);
}

void ToggleDone(BookStep& step, GQuestRec* quest) {
    step.SetName(Cp1251("Статус квеста ") + Quoted(quest->Text));
    step.Touch(quest);
    quest->Done = !quest->Done;
    step.SetFocus(quest);
}

// A group goes only when no record names it as owner, and this is checked before the step is used,
// so a refusal leaves the step as it was. Deleting a quest keeps its entries: each filed one is
// released first. Entries themselves are not deletable here.
DeleteResult DeleteRecord(const GQuestLst& book, BookStep& step, GQuestRec* rec) {
    if (rec->Kind == qkGroup) {
        for (const GQuestRec* r = book.First; r != nullptr; r = r->Next) {
            if (r->OwnerId == rec->Id) {
                return DeleteResult::GroupNotEmpty;
            }
        }
        step.SetName(Cp1251("Удалить группу ") + Quoted(rec->Text));
    } else if (rec->Kind == qkQuest) {
        step.SetName(Cp1251("Удалить квест ") + Quoted(rec->Text));
        for (GQuestRec* r = book.First; r != nullptr; r = r->Next) {
            if (r->OwnerId == rec->Id && r->Kind == qkFiledEntry) {
                step.Touch(r);
                r->Release();
            }
        }
    } else {
        return DeleteResult::NotDeletable;
    }
    step.Remove(rec);
    step.SetFocus(rec);
    return DeleteResult::Deleted;
}

// Only prepares the edit: it must run before the texts change, and the title quotes the text as it
// was.
void BeginEdit(BookStep& step, GQuestRec* rec) {
    step.SetName((rec->Kind == qkFiledEntry || rec->Kind == qkFreeEntry
                      ? Cp1251("Примечание к записи ")
                      : Cp1251("Изменить ")) +
                 Quoted(rec->Text));
    step.TouchTexts(rec);
    step.SetFocus(rec);
}

// The first matching rule wins. A quest with OwnerId 5 dropped on another with OwnerId 5 is
// reordered, on one with OwnerId 7 it joins group 7, and on group 5 itself nothing happens. Filed
// entries are never reordered.
DropRule DropRuleFor(const GQuestLst& book, const GQuestRec* dragged, const GQuestRec* target) {
    if (dragged->Kind != qkFiledEntry && dragged->Kind == target->Kind &&
        dragged->OwnerId == target->OwnerId) {
        return drReorder;
    }
    if (dragged->Kind == qkQuest && target->Kind == qkGroup && dragged->OwnerId != target->Id) {
        return drQuestToGroup;
    }
    if (dragged->Kind == qkQuest && target->Kind == qkQuest &&
        dragged->OwnerId != target->OwnerId) {
        // A target quest without its group (a damaged file) offers no group to join.
        const GQuestRec* group = book.FindById(target->OwnerId);
        return group != nullptr && group->Kind == qkGroup ? drQuestToQuest : drNone;
    }
    if (dragged->Kind == qkFiledEntry && target->Kind == qkQuest &&
        dragged->OwnerId != target->Id) {
        return drEntryToQuest;
    }
    return drNone;
}

bool Drop(const GQuestLst& book, BookStep& step, GQuestRec* dragged, GQuestRec* target) {
    // DropRuleFor would call a record dropped on itself a reorder, so that case is turned away
    // first.
    if (dragged == target) {
        return false;
    }
    const DropRule rule = DropRuleFor(book, dragged, target);
    if (rule == drNone) {
        return false;
    }
    step.SetName(Cp1251("Перетащить ") + Quoted(dragged->Text));
    step.SetFocus(dragged);
    switch (rule) {
    case drReorder:
        step.MoveAfter(dragged, target);
        break;
    case drQuestToGroup:
    case drEntryToQuest:
        step.Touch(dragged);
        dragged->AssignTo(target);
        break;
    case drQuestToQuest:
        step.Touch(dragged);
        // The lookup cannot fail here, since DropRuleFor gives this rule only after finding the
        // target's group.
        dragged->AssignTo(book.FindById(target->OwnerId));
        step.MoveAfter(dragged, target);
        break;
    case drNone:
        break;
    }
    return true;
}

void ReadJournal(GQuestLst& book, BookStep& step, const std::string& name) {
    step.SetName(Cp1251("Перечитать"));
    book.ReadJournal(name, &step);
}

std::unique_ptr<GQuestLst> LoadBackup(const std::string& path) {
    // A missing file loads as an empty book: only a file there is a backup, and only in a real
    // folder, as the backups are listed.
    const std::size_t slash = path.rfind('/');
    struct stat folder {};
    struct stat st {};
    // lstat does not follow links, so a symbolic link in place of the file or its immediate folder
    // is refused. A bare file name has no folder to check.
    if ((slash != std::string::npos &&
         (::lstat(path.substr(0, slash).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))) ||
        ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return nullptr;
    }
    auto backup = std::make_unique<GQuestLst>();
    // The return value is passed over, as the questions put to the book below decide whether the
    // load counts.
    backup->LoadData(path);
    // Every save writes the head first: a file without a record (empty) is no save's book.
    if (backup->LoadDamaged() || backup->LoadUnreadable() || backup->RecordsLoaded() == 0) {
        return nullptr;
    }
    TakeStoredHead(path, *backup->First);
    return backup;
}

// Empties backup: its records are moved into book, not copied, and only its head stays behind. The
// book keeps its own head and takes over just the flags.
void RestoreBook(GQuestLst& book, BookStep& step, GQuestLst& backup, const std::string& savedAt) {
    step.SetName(Cp1251("Восстановить копию от ") + savedAt);
    step.Touch(book.First);
    book.First->Done = backup.First->Done;
    book.First->Seen = backup.First->Seen;
    book.First->Expanded = backup.First->Expanded;
    while (book.First->Next != nullptr) {
        step.Remove(book.First->Next);
    }
    GQuestRec* last = book.First;
    // Each pass takes the first record left in backup and places it after the one moved before, so
    // A, B, C arrive in that order.
    while (GQuestRec* rec = backup.First->Next) {
        rec->Unlink();
        step.PlaceAfter(rec, last);
        last = rec;
    }
    book.LastId = backup.LastId;
    step.SetFocus(nullptr);
}
