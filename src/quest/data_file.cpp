// The data file: the chain's records in chain order, each as three text blocks and six
// 32-bit little-endian values, with no header or trailer.

#include "core/backup_files.h"
#include "core/cp1251.h"
#include "core/file_pieces.h"
#include "core/file_read.h"
#include "core/message_dlg.h"
#include "core/safe_file.h"
#include "quest/data_io.h"
#include "quest/quest_lst.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

GQuestRec::GQuestRec(DataReader& file)
    : Text(file.ReadTextBlock()), Date(file.ReadTextBlock()), Note(file.ReadTextBlock()),
      Kind(file.ReadKind()), Done(file.ReadFlag()), Seen(file.ReadFlag()), Id(file.ReadUInt32()),
      OwnerId(file.ReadUInt32()), Expanded(file.ReadFlag()) {}

void GQuestRec::WriteTo(DataWriter& file) const {
    file.WriteTextBlock(Text);
    file.WriteTextBlock(Date);
    file.WriteTextBlock(Note);
    file.WriteUInt32(static_cast<std::uint32_t>(static_cast<std::int32_t>(Kind)));
    file.WriteUInt32(Done ? 1 : 0);
    file.WriteUInt32(Seen ? 1 : 0);
    file.WriteUInt32(Id);
    file.WriteUInt32(OwnerId);
    file.WriteUInt32(Expanded ? 1 : 0);
}

namespace {

enum class FileRead { Read, Missing, Folder, Unreadable };

// The system's reason for an error, in Windows-1251. The text comes in the locale's
// encoding; an 8-bit text of another encoding keeps only its ASCII.
std::string ReasonOf(int error) {
    const std::string text = std::strerror(error);
    if (std::string_view(::nl_langinfo(CODESET)) == "UTF-8") {
        return Cp1251(text);
    }
    std::string ascii = text;
    for (char& c : ascii) {
        c = static_cast<unsigned char>(c) < 0x80 ? c : '?';
    }
    return ascii;
}

// A file open for reading, closed with this.
struct OpenFile {
    int fd = -1;
    std::size_t size = 0; // as it was when opened
    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// Opens the named file for reading. state tells which file it is or why there is none, and
// reason why an unreadable one cannot be read.
FileRead OpenDataFile(const std::string& name, OpenFile& file, FileState& state,
                      std::string& reason) {
    // Opened without waiting: a FIFO of that name must not hang the start.
    struct stat st {};
    file.fd = OpenToRead(name, st);
    if (file.fd < 0) {
        const int error = errno;
        state = StateOfPath(name);
        reason = ReasonOf(error);
        return error == ENOENT ? FileRead::Missing : FileRead::Unreadable;
    }
    state = StateOf(st);
    if (!S_ISREG(st.st_mode)) {
        reason = Cp1251("это не обычный файл");
        return S_ISDIR(st.st_mode) ? FileRead::Folder : FileRead::Unreadable;
    }
    file.size = static_cast<std::size_t>(st.st_size);
    return FileRead::Read;
}

} // namespace

bool GQuestLst::ReadDataFile(const std::string& name) {
    loadDamaged_ = false;
    loadUnreadable_ = false;
    recordsLoaded_ = 0;
    OpenFile file;
    // The state the changed-file check remembers is the one from before the first read: a file
    // another program cut or wrote while it was read differs from it, and the first save asks.
    const FileRead opened = OpenDataFile(name, file, dataFileState_, unreadableReason_);
    dataFileName_ = name;
    dataFileKnown_ = true;
    switch (opened) {
    case FileRead::Missing:
        return true;
    case FileRead::Folder:
        loadDamaged_ = true;
        keepDamagedFile_ = true;
        return true;
    case FileRead::Unreadable: {
        loadUnreadable_ = true;
        // A file whose bytes this book could not see is never replaced unseen: the first save
        // keeps it as .bad. A FIFO or device no save replaces, and a link loop holds nothing.
        struct stat st {};
        keepDamagedFile_ = ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        return true;
    }
    case FileRead::Read:
        break;
    }

    // Where the next record of each kind will go; handing these to InsertLoaded keeps its
    // walks short without changing where a record lands.
    GQuestRec* lastGroup = First;
    GQuestRec* lastQuest = First;
    GQuestRec* last = First;
    while (last->Next != nullptr) {
        last = last->Next;
    }
    FilePieces pieces(file.fd, file.size);
    bool damaged = false;
    bool ended = false;
    while (!ended) {
        std::string_view stored;
        int error = 0;
        // A read error part-way is damage: what was read whole before it is kept.
        if (!pieces.Next(stored, error)) {
            unreadableReason_ = ReasonOf(error);
            damaged = true;
        }
        ended = pieces.ToCome() == 0;
        DataReader reader(stored, pieces.ToCome());
        while (!reader.AtEnd()) {
            auto rec = std::make_unique<GQuestRec>(reader);
            if (reader.Failed()) {
                damaged = damaged || !reader.RanOut();
                break;
            }
            ++recordsLoaded_;
            pieces.Take(reader.Position());
            if (rec->Id > LastId) {
                LastId = rec->Id;
            }
            switch (rec->Kind) {
            case qkGroup:
                rec->InsertLoaded(lastGroup);
                lastGroup = rec.get();
                break;
            case qkQuest:
                rec->InsertLoaded(lastQuest != First ? lastQuest : lastGroup);
                lastQuest = rec.get();
                break;
            case qkFreeEntry:
            case qkFiledEntry:
                rec->InsertLoaded(last);
                break;
            default:
                // The stored head, and kinds no record has, do not enter the chain.
                continue;
            }
            if (rec->Next == nullptr) {
                last = rec.get();
            }
            rec.release(); // the chain owns it now
        }
        if (damaged) {
            break; // the load ends at the first record it cannot read whole
        }
    }
    if (damaged) {
        loadDamaged_ = true;
        keepDamagedFile_ = true;
    }
    return true;
}

bool GQuestLst::DataFileChanged(const std::string& name) const {
    if (!dataFileKnown_ || name != dataFileName_) {
        return false;
    }
    // A file removed since holds nothing that writing the book could lose.
    const FileState now = StateOfPath(name);
    return now != dataFileState_ && now.missingReason != ENOENT;
}

void GQuestLst::AdoptDataFile(const GQuestLst& original) {
    dataFileKnown_ = original.dataFileKnown_;
    dataFileName_ = original.dataFileName_;
    dataFileState_ = original.dataFileState_;
    keepDamagedFile_ = original.keepDamagedFile_;
}

bool GQuestLst::WriteRecords(const AppendFunction& append) const {
    DataWriter out(append);
    for (const GQuestRec* rec = First; rec != nullptr && !out.Failed(); rec = rec->Next) {
        rec->WriteTo(out);
    }
    return out.Finish();
}

namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether the file at target lies in the backup folder of the data file name: a data file
// that is a link to a backup must not turn that backup into a newer book.
bool IsInBackupFolder(const std::string& target, const std::string& name) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    struct stat of {};
    struct stat backups {};
    return ::stat(folder.c_str(), &of) == 0 &&
           ::stat(BackupFolderOf(name).c_str(), &backups) == 0 && of.st_dev == backups.st_dev &&
           of.st_ino == backups.st_ino;
}

} // namespace

bool GQuestLst::WriteDataFile(const std::string& name, bool unchanged) {
    const bool changedElsewhere = DataFileChanged(name);
    if (changedElsewhere &&
        MessageDlg(Cp1251("Файл данных TOLVANE.DAT изменён другой программой после загрузки. "
                          "Заменить его?"),
                   mtConfirmation, mbNo) != mrYes) {
        return false;
    }
    const std::string target = FollowLinks(name);
    if (IsInBackupFolder(target, name)) {
        MessageDlg(Cp1251("Не могу создать файл для записи"), mtError);
        return false;
    }
    // The file the save replaces is kept as a backup, unless it is kept as .bad: a damaged or
    // unread file is no save to go back to.
    const std::time_t now = BackupTime();
    std::optional<KeptBackup> backup;
    int backupError = 0;
    const bool keepsBad = keepDamagedFile_;
    const BeforeReplace keepBackup = [&](const std::string& old) {
        if (!keepsBad) {
            backup = KeepBackup(old, name, now, backupError);
        }
    };
    // Whether the old file holds this very book: the one it last loaded or saved, untouched.
    const bool sameBook = unchanged && dataFileKnown_ && name == dataFileName_ && !changedElsewhere;
    const auto writeRecords = [this](const AppendFunction& append) { return WriteRecords(append); };
    FileState written;
    const ReplaceResult result =
        ReplaceFile(name, writeRecords, name + ".bad", keepDamagedFile_, &written, keepBackup);
    if (result != ReplaceResult::Replaced && backup) {
        DropBackup(*backup);
    }
    switch (result) {
    case ReplaceResult::Replaced:
        if (!dataFileKnown_ || name == dataFileName_) {
            dataFileKnown_ = true;
            dataFileName_ = name;
            dataFileState_ = written;
        }
        // A save that wrote what the file held already adds nothing to the history: repeated
        // saves of one book must not push the earlier books out of it.
        if (backup && sameBook) {
            DropBackup(*backup);
        }
        RemoveOldBackups(name, static_cast<std::uint64_t>(written.size), now);
        // What a killed export to a page in the game's folder left goes with the save's own.
        RemoveEveryLeftoverIn(FolderOf(name));
        if (!backup && backupError != 0 && !backupFailureShown_) {
            backupFailureShown_ = true;
            MessageDlg(Cp1251("Не могу сохранить резервную копию: ") + ReasonOf(backupError),
                       mtError);
        }
        return true;
    case ReplaceResult::CannotCreate:
        MessageDlg(Cp1251("Не могу создать файл для записи"), mtError);
        return false;
    case ReplaceResult::WriteFailed:
        MessageDlg(Cp1251("Ошибка записи файла данных"), mtError);
        return false;
    }
    return false;
}
