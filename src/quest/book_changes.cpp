// Whether the book holds work that is not on disk, and the copy written when the program must
// end without asking. A change is judged by what a save would write for the records after the
// head: loading discards the stored head, so its flags (a re-read marks it seen) are no work.

#include "core/safe_file.h"
#include "quest/data_io.h"
#include "quest/quest_lst.h"

#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

ContentHash::Value GQuestLst::ContentFingerprint() const {
    ContentHash content;
    DataWriter out([&content](std::string_view bytes) {
        content.Add(bytes);
        return true;
    });
    for (const GQuestRec* rec = First->Next; rec != nullptr; rec = rec->Next) {
        rec->WriteTo(out);
    }
    out.Finish();
    return content.Result();
}

// ReadDataFile and WriteDataFile leave in saved_ what they read or wrote. What a load read
// is the book's content only when the file held the records in chain order, as every save
// writes them; any other file counts as changed, and the first save makes it so.
bool GQuestLst::LoadData(std::string name) {
    const bool startedEmpty = First->Next == nullptr;
    saved_.reset();
    const bool loaded = ReadDataFile(name);
    if (!saved_) {
        saved_ = ContentFingerprint(); // nothing was read: the book is as it was
    } else if (!startedEmpty) {
        saved_.reset(); // the records it already held were not passed
    }
    return loaded;
}

bool GQuestLst::SaveData(std::string name) {
    if (!WriteDataFile(name)) {
        return false;
    }
    // The rescue copy this book wrote or came from holds nothing the file now lacks. Another
    // one (another copy of the program's, or one not restored) is not this book's to remove.
    // What a rescue write that died left goes, as the save took its own and its .bad's.
    DropRescueFile(name);
    RemoveLeftovers({UnsavedName(name)});
    return true;
}

void GQuestLst::DropRescueFile(const std::string& name) {
    if (ownsRescueFile_) {
        ::unlink(UnsavedName(name).c_str());
        ownsRescueFile_ = false;
    }
}

bool GQuestLst::Changed() const {
    return !saved_ || *saved_ != ContentFingerprint();
}

bool GQuestLst::SaveUnsaved(const std::string& name) const {
    const auto writeRecords = [this](const AppendFunction& append) {
        DataWriter out(append);
        for (const GQuestRec* rec = First; rec != nullptr && !out.Failed(); rec = rec->Next) {
            rec->WriteTo(out);
        }
        return out.Finish();
    };
    // An old copy left read-only (by the player, or by a copy of a copy) holds nothing this
    // book lacks, and must not stop the new one: it is made writable for its owner first.
    const std::string copy = UnsavedName(name);
    struct stat old {};
    if (::stat(copy.c_str(), &old) == 0 && S_ISREG(old.st_mode) && (old.st_mode & S_IWUSR) == 0) {
        ::chmod(copy.c_str(), (old.st_mode & 07777) | S_IRUSR | S_IWUSR);
    }
    bool noBackup = false;
    if (ReplaceFile(copy, writeRecords, std::string(), noBackup) != ReplaceResult::Replaced) {
        return false;
    }
    ownsRescueFile_ = true;
    return true;
}
