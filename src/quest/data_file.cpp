// The data file: the chain's records in chain order, each as three text blocks and six
// 32-bit little-endian values, with no header or trailer.

#include "core/cp1251.h"
#include "core/message_dlg.h"
#include "quest/data_io.h"
#include "quest/quest_lst.h"
#include "quest/safe_file.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

GQuestRec::GQuestRec(DataReader& file) {
    Text = file.ReadTextBlock();
    Date = file.ReadTextBlock();
    Note = file.ReadTextBlock();
    Kind = static_cast<RecordKind>(static_cast<std::int8_t>(file.ReadUInt32() & 0xFF));
    Done = file.ReadUInt32() != 0;
    Seen = file.ReadUInt32() != 0;
    Id = file.ReadUInt32();
    OwnerId = file.ReadUInt32();
    Expanded = file.ReadUInt32() != 0;
}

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

enum class FileRead { Read, Missing, Unreadable };

// The bytes of a file, read whole. The buffer is not zero-filled first: every byte of it that
// is looked at has been read.
struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::string_view View() const { return {data.get(), size}; }
};

FileRead ReadWholeFile(const std::string& name, FileBytes& bytes) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? FileRead::Missing : FileRead::Unreadable;
    }
    struct stat st {};
    FileRead result = FileRead::Unreadable;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const auto size = static_cast<std::size_t>(st.st_size);
        bytes.data = std::make_unique_for_overwrite<char[]>(size);
        std::size_t got = 0;
        result = FileRead::Read;
        while (got < size) {
            const ssize_t n = ::read(fd, bytes.data.get() + got, size - got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                result = FileRead::Unreadable;
                break;
            }
            if (n == 0) {
                break; // the file shrank since fstat: what was read is what there is
            }
            got += static_cast<std::size_t>(n);
        }
        bytes.size = got;
    }
    ::close(fd);
    return result;
}

} // namespace

bool GQuestLst::ReadDataFile(const std::string& name) {
    loadDamaged_ = false;
    recordsLoaded_ = 0;
    FileBytes bytes;
    switch (ReadWholeFile(name, bytes)) {
    case FileRead::Missing:
        return true;
    case FileRead::Unreadable:
        loadDamaged_ = true;
        keepDamagedFile_ = true;
        return true;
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

    Fingerprint content;
    DataReader reader(bytes.View());
    while (!reader.AtEnd()) {
        auto rec = std::make_unique<GQuestRec>(reader);
        if (reader.Failed()) {
            loadDamaged_ = true;
            keepDamagedFile_ = true;
            break;
        }
        ++recordsLoaded_;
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
            continue; // the stored head, and kinds no record has, do not enter the chain
        }
        if (rec->Next == nullptr) {
            last = rec.get();
        }
        content.Add(*rec);
        rec.release(); // the chain owns it now
    }
    saved_ = content;
    return true;
}

bool GQuestLst::WriteDataFile(const std::string& name) {
    DataWriter out;
    Fingerprint content;
    for (const GQuestRec* rec = First; rec != nullptr; rec = rec->Next) {
        rec->WriteTo(out);
        if (rec != First) {
            content.Add(*rec);
        }
    }
    switch (ReplaceFile(name, out.Bytes(), name + ".bad", keepDamagedFile_)) {
    case ReplaceResult::Replaced:
        saved_ = content;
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
