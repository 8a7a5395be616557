// Whether the book holds work that is not on disk, and the copy written when the program must
// end without asking. Both judge the book by the bytes it would write, so that what counts as a
// change is exactly what a save would change.

#include "quest/data_io.h"
#include "quest/quest_lst.h"
#include "quest/safe_file.h"

#include <unistd.h>

std::string GQuestLst::BookBytes() const {
    DataWriter out;
    for (const GQuestRec* rec = First; rec != nullptr; rec = rec->Next) {
        rec->WriteTo(out);
    }
    return out.Bytes();
}

bool GQuestLst::LoadData(std::string name) {
    const bool loaded = ReadDataFile(name);
    savedBytes_ = BookBytes();
    return loaded;
}

bool GQuestLst::SaveData(std::string name) {
    if (!WriteDataFile(name)) {
        return false;
    }
    savedBytes_ = BookBytes();
    // The rescue copy holds nothing the file now lacks.
    ::unlink(UnsavedName(name).c_str());
    return true;
}

bool GQuestLst::Changed() const {
    return !savedBytes_ || *savedBytes_ != BookBytes();
}

bool GQuestLst::SaveUnsaved(const std::string& name) const {
    bool noBackup = false;
    return ReplaceFile(UnsavedName(name), BookBytes(), std::string(), noBackup) ==
           ReplaceResult::Replaced;
}
