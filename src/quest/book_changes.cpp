// Whether the book holds work that is not on disk, and the copy written when the program must
// end without asking. A change is judged by the bytes a save would write for the records after
// the head: loading discards the stored head, so its flags (a re-read marks it seen) are no work.

#include "quest/data_io.h"
#include "quest/quest_lst.h"
#include "quest/safe_file.h"

#include <unistd.h>

std::string GQuestLst::BookBytes(const GQuestRec* from) const {
    DataWriter out;
    for (const GQuestRec* rec = from; rec != nullptr; rec = rec->Next) {
        rec->WriteTo(out);
    }
    return out.Bytes();
}

bool GQuestLst::LoadData(std::string name) {
    const bool loaded = ReadDataFile(name);
    savedBytes_ = ContentBytes();
    return loaded;
}

bool GQuestLst::SaveData(std::string name) {
    if (!WriteDataFile(name)) {
        return false;
    }
    savedBytes_ = ContentBytes();
    // The rescue copy holds nothing the file now lacks.
    ::unlink(UnsavedName(name).c_str());
    return true;
}

bool GQuestLst::Changed() const {
    return !savedBytes_ || *savedBytes_ != ContentBytes();
}

bool GQuestLst::SaveUnsaved(const std::string& name) const {
    bool noBackup = false;
    return ReplaceFile(UnsavedName(name), BookBytes(First), std::string(), noBackup) ==
           ReplaceResult::Replaced;
}
