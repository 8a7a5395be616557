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

void GQuestLst::KeptInRescueFile(const std::string& path) {
    rescueFile_ = path;
    rescueLock_.TryLock(path);
}

bool GQuestLst::SaveUnsaved(const std::string& name) const {
    const auto writeRecords = [this](const AppendFunction& append) { return WriteRecords(append); };
    if (rescueFile_.empty()) {
        // The first free name; another copy of the program ending at the same moment must not
        // write its book under it too.
        for (const std::string& candidate : RescueNames(name)) {
            switch (WriteNewFile(candidate, writeRecords)) {
            case NewFileResult::Written:
                rescueFile_ = candidate;
                rescueLock_.TryLock(candidate);
                RecordState();
                return true;
            case NewFileResult::NameTaken:
                continue;
            case NewFileResult::Failed:
                return false;
            }
        }
        return false;
    }
    // An old copy of its own left read-only (by the player, say) holds nothing this book
    // lacks, and must not stop the new one: it is made writable for its owner first.
    const std::string copy = rescueFile_;
    struct stat old {};
    if (::stat(copy.c_str(), &old) == 0 && S_ISREG(old.st_mode) && (old.st_mode & S_IWUSR) == 0) {
        ::chmod(copy.c_str(), (old.st_mode & 07777) | S_IRUSR | S_IWUSR);
    }
    bool noBackup = false;
    if (ReplaceFile(copy, writeRecords, std::string(), noBackup) != ReplaceResult::Replaced) {
        return false;
    }
    rescueLock_.TryLock(copy); // the new file, renamed over the one locked before
    RecordState();
    return true;
}

void GQuestLst::RecordState() const {
    // Without it, a restore asks before it replaces the data file: nothing is lost.
    bool noBackup = false;
    ReplaceFile(StateName(rescueFile_), FileStateText(dataFileState_), std::string(), noBackup);
}
