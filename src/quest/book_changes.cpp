// The data file's load and save around the book, and the rescue copy written when the
// program must end without asking.

#include "core/file_read.h"
#include "core/safe_file.h"
#include "quest/data_io.h"
#include "quest/quest_lst.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// How many copies of the program running at once each keep a rescue copy of their own.
constexpr int kRescueCopies = 99;

// Beside each rescue copy, the state of the data file its book stood for, as one line: the
// copy itself stays a data file like any other.
std::string StateName(const std::string& rescueFile) {
    return rescueFile + ".state";
}

// No state a file can have: a book standing for it asks before replacing whatever is there.
constexpr int kStateUnknown = -1;

// What StateName(rescueFile) records; a state that matches no file where it records nothing.
FileState RecordedState(const std::string& rescueFile) {
    FileState unknown;
    unknown.missingReason = kStateUnknown;
    struct stat st {};
    const int fd = OpenToRead(StateName(rescueFile), st);
    if (fd < 0) {
        return unknown;
    }
    char text[256];
    const ssize_t n = S_ISREG(st.st_mode) ? ReadFile(fd, text, sizeof text) : -1;
    ::close(fd);
    if (n <= 0) {
        return unknown;
    }
    return FileStateFromText(std::string_view(text, static_cast<std::size_t>(n))).value_or(unknown);
}

} // namespace

bool GQuestLst::LoadData(std::string name) {
    return ReadDataFile(name);
}

bool GQuestLst::SaveData(std::string name, bool unchanged) {
    if (!WriteDataFile(name, unchanged)) {
        return false;
    }
    // The rescue copy this book wrote or came from holds nothing the file now lacks. Another
    // one (another copy of the program's, or one not restored) is not this book's to remove.
    // What a rescue write that died left goes, as the save took its own and its .bad's.
    const std::vector<std::string> rescueNames = RescueNames(name);
    if (std::find(rescueNames.begin(), rescueNames.end(), rescueFile_) != rescueNames.end()) {
        DropRescueFile(); // a copy saved elsewhere is not the data file the copy stands for
    }
    std::vector<std::string> swept = rescueNames;
    for (const std::string& rescueName : rescueNames) {
        swept.push_back(StateName(rescueName));
    }
    RemoveLeftovers(swept);
    return true;
}

std::vector<std::string> GQuestLst::RescueNames(const std::string& name) {
    std::vector<std::string> names = {UnsavedName(name)};
    for (int n = 2; n <= kRescueCopies; ++n) {
        names.push_back(UnsavedName(name) + "." + std::to_string(n));
    }
    return names;
}

void GQuestLst::TakeRescueFile(std::string path, FileLock lock) {
    rescueFile_ = std::move(path);
    rescueLock_ = std::move(lock);
    if (RecordedState(rescueFile_) != dataFileState_) {
        dataFileState_ = FileState{};
        dataFileState_.missingReason = kStateUnknown;
    }
}

int GQuestLst::RemoveRescueFile(const std::string& path) {
    ::unlink(StateName(path).c_str());
    return ::unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

void GQuestLst::DropRescueFile() {
    if (!rescueFile_.empty()) {
        RemoveRescueFile(rescueFile_);
        rescueLock_.Unlock();
        rescueFile_.clear();
    }
}

bool GQuestLst::SaveUnsaved(const std::string& name) {
    RescueDraft draft = StartRescueCopy(name);
    if (!draft.file.Held()) {
        return false;
    }
    const bool named = WriteRescueCopy(draft) && !NameRescueCopy(draft, name).empty();
    return SettleRescueCopy(std::move(draft), name, true) && named;
}

RescueDraft GQuestLst::StartRescueCopy(const std::string& name) const {
    RescueDraft draft;
    draft.file = MakeHeldFile(rescueFile_.empty() ? UnsavedName(name) : rescueFile_, draft.name);
    return draft;
}

bool GQuestLst::WriteRescueCopy(const RescueDraft& draft) const {
    return WriteAndFlush(draft.file.Descriptor(),
                         [this](const AppendFunction& append) { return WriteRecords(append); });
}

std::string GQuestLst::NameRescueCopy(const RescueDraft& draft, const std::string& name) const {
    std::string named;
    if (!rescueFile_.empty()) {
        // Renamed over the copy before, which is this book's however the player set its mode.
        if (GiveName(draft.name, rescueFile_, true) == NewFileResult::Written) {
            named = rescueFile_;
        }
    } else {
        // The first free name; another copy of the program ending at the same moment must not
        // write its book under it too.
        for (const std::string& candidate : RescueNames(name)) {
            const NewFileResult result = GiveName(draft.name, candidate, false);
            if (result == NewFileResult::Written) {
                named = candidate;
            }
            if (result != NewFileResult::NameTaken) {
                break;
            }
        }
    }
    if (!named.empty()) {
        RecordState(named);
        RemoveLeftovers({named});
    }
    return named;
}

bool GQuestLst::SettleRescueCopy(RescueDraft draft, const std::string& name, bool stateRecorded) {
    // Once its name is gone, a writer ended half-way can give the draft none any more; one that
    // gave it one has left it no other.
    ::unlink(draft.name.c_str());
    const std::vector<std::string> names =
        rescueFile_.empty() ? RescueNames(name) : std::vector<std::string>{rescueFile_};
    for (const std::string& copy : names) {
        if (draft.file.Holds(copy)) {
            rescueFile_ = copy;
            rescueLock_ = std::move(draft.file); // the copy before, replaced, is let go only now
            if (!stateRecorded) {
                RecordState(copy);
            }
            return true;
        }
    }
    return false;
}

void GQuestLst::RecordState(const std::string& path) const {
    // Without it, a restore asks before it replaces the data file: nothing is lost.
    bool noBackup = false;
    ReplaceFile(StateName(path), FileStateText(dataFileState_), std::string(), noBackup);
}
