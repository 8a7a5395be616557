#pragma once

#include "core/file_lock.h"
#include "core/file_state.h"
#include "core/safe_file.h"
#include "quest/quest_rec.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class BookStep;

// A rescue copy on its way: a new hidden file beside the copy's names, locked by this process
// from its first byte, so that the name it takes is never free for another copy of the
// program to take, even for a moment.
struct RescueDraft {
    FileLock file;
    std::string name; // where it is written, until it takes the copy's name
};

// The quest book: owns the one chain of records, from the head in First, and the Id counter.
// Whether it holds work the data file lacks is its owner's to know: the window's history of
// steps tells it without looking at the records.
class GQuestLst {
public:
    GQuestRec* First;                    // the head; never replaced while the book lives
    std::uint32_t LastId = kFirstLastId; // the last Id handed out

    GQuestLst();
    GQuestLst(const GQuestLst&) = delete;
    GQuestLst& operator=(const GQuestLst&) = delete;
    virtual ~GQuestLst();

    // Raises LastId by one and returns it, the Id of a record about to be placed. Only a
    // damaged data file stores an Id so high that none is left above it; the records are then
    // first given new Ids from the start, owners following, so that Ids stay unique.
    std::uint32_t TakeId();

    // The first record of the chain, head included, with rec's Text; nullptr when none.
    GQuestRec* FindByText(const GQuestRec* rec) const;
    GQuestRec* FindById(std::uint32_t id) const;
    // The Node of the record FindById finds; nullptr when no record bears id.
    TTreeNode* NodeOfId(std::uint32_t id) const;

    // Reads the data file into the book. A missing file leaves the book as it is. A damaged
    // file is read up to the first record that cannot be read whole, or that a read error
    // cuts; LoadDamaged() then tells so. A file that cannot be read (no permission, no regular
    // file) adds nothing; LoadUnreadable() tells so. Either way, where the file's bytes were
    // not all taken, the first save keeps it as <name>.bad (KeepsOldFileAsBad()). Always
    // true.
    bool LoadData(std::string name);
    // Writes the whole book, replacing the file only once the new one is safely on disk.
    // On failure shows an error box, leaves the old file as it was and returns false.
    // When the file this book last loaded or saved under that name has changed since (another
    // program wrote it, or made it where there was none), asks first whether to replace it;
    // No saves nothing and returns false.
    // The file replaced is kept as a backup (core/backup_files.h), unless the caller knows
    // that the book holds what that file holds (unchanged): the same bytes twice are no
    // history. A backup that cannot be kept fails nothing; the first time it is said once.
    // A successful save removes the rescue copy, and the temporary files that dead writes of
    // the file, its .bad and its rescue copy left.
    bool SaveData(std::string name, bool unchanged = false);

    // The rescue copy of the data file name that a first running copy of the program writes.
    static std::string UnsavedName(const std::string& name) { return name + ".unsaved"; }
    // Every name a rescue copy of the data file name may have: UnsavedName(name), then
    // UnsavedName(name).2, .3, ... for further copies of the program running at once.
    static std::vector<std::string> RescueNames(const std::string& name);
    // Writes the whole book to its rescue copy as safely as SaveData, but shows no box: for
    // when the program must end and no question can be asked. True when written. The copy is
    // this book's own: the one it wrote before or came from, else the first of RescueNames
    // that is free, taken so that no other copy of the program can take it too; it stays
    // locked while the book lives, also while a new copy takes its name. The next successful
    // SaveData removes it, and no other.
    bool SaveUnsaved(const std::string& name);
    // SaveUnsaved in its steps, for when another process writes: the draft is made and held
    // here, the other process writes and names it through the open file it shares, and the
    // draft is settled here once that process has gone, however it went.
    RescueDraft StartRescueCopy(const std::string& name) const;
    // Writes the book to the draft, flushed to disk; false when that failed.
    bool WriteRescueCopy(const RescueDraft& draft) const;
    // Gives the written draft the name of this book's copy (replacing the one before), or
    // else the first free one of RescueNames, and records the data file's state beside it.
    // The name it has now; empty when none could be given.
    std::string NameRescueCopy(const RescueDraft& draft, const std::string& name) const;
    // The draft is this book's copy where it has one of the copy's names now, and held: true.
    // Else it is removed, and the copy stays as it was. Where the writer may have ended before
    // it recorded the data file's state (stateRecorded unset), it is recorded again.
    bool SettleRescueCopy(RescueDraft draft, const std::string& name, bool stateRecorded);
    // The rescue copy at path, held by lock, is this book's now: the one it was restored from.
    // Where the copy was made from another state of the data file than the one this book
    // stands for (or says nothing of it, as a copy of an earlier version), the next save asks
    // before it replaces the data file.
    void TakeRescueFile(std::string path, FileLock lock);
    // Removes the rescue copy at path and what it records beside it; 0, or why the copy could
    // not be removed.
    static int RemoveRescueFile(const std::string& path);
    // Removes this book's rescue copy, if it has one: the player has thrown that work away.
    void DropRescueFile();
    // This book's rescue copy, written last; empty while it has none.
    const std::string& RescueFile() const { return rescueFile_; }
    // Takes over what original knows of the data file it loaded, as if this book had loaded
    // it: its name and state, and whether the first save keeps it as .bad. A book restored
    // from its rescue copy stands for the data file: another program's later change to that
    // file must still be noticed, and a damaged one still kept.
    void AdoptDataFile(const GQuestLst& original);

    // Merges the journal into the book: new entries are appended, vanished ones removed.
    // Before it removes vanished entries that are filed or hold a note it asks; No keeps
    // those as they are. Throws EFOpenError when the file cannot be opened or changes while
    // it is read; the book is then as it was. The changes go into step when one is given.
    void ReadJournal(std::string name, BookStep* step = nullptr);

    // What the last LoadData met: whether the file was damaged, and how many records it read
    // whole, the head included; or whether it could not be read at all.
    bool LoadDamaged() const { return loadDamaged_; }
    std::size_t RecordsLoaded() const { return recordsLoaded_; }
    bool LoadUnreadable() const { return loadUnreadable_; }
    // Why the file could not be read: the system's reason, in Windows-1251.
    const std::string& UnreadableReason() const { return unreadableReason_; }
    // Whether the next save keeps the file the book was loaded from as <name>.bad.
    bool KeepsOldFileAsBad() const { return keepDamagedFile_; }

private:
    void RenumberIds();
    // Whether the file name names was changed by someone else since this book last loaded or
    // saved it.
    bool DataFileChanged(const std::string& name) const;
    bool ReadDataFile(const std::string& name);
    bool WriteDataFile(const std::string& name, bool unchanged);
    // Writes the whole book through append, as every save and rescue copy does.
    bool WriteRecords(const AppendFunction& append) const;
    // Records beside the rescue copy at path which state of the data file the book stands for.
    void RecordState(const std::string& path) const;

    bool loadDamaged_ = false;
    std::size_t recordsLoaded_ = 0;
    bool loadUnreadable_ = false;
    std::string unreadableReason_;
    // The damaged file is kept as <name>.bad by the first save after the load.
    bool keepDamagedFile_ = false;
    // This book's rescue copy, written by it or the one it was restored from, and the lock
    // that keeps other copies of the program from offering or taking it; none: empty.
    std::string rescueFile_;
    FileLock rescueLock_;
    // The data file as this book last loaded or saved it, to see another program's changes:
    // the file LoadData read, or else the first one saved. A copy saved elsewhere is not it.
    bool dataFileKnown_ = false;
    std::string dataFileName_;
    FileState dataFileState_;
    // Whether the player was told that a save could not keep its backup: once is enough.
    bool backupFailureShown_ = false;
};
