#include "quest/backup_summary.h"

#include "core/file_pieces.h"
#include "core/file_read.h"

#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace {

// The fields of a record that a summary looks at.
struct Hopped {
    RecordKind kind;
    std::uint32_t id;
    std::string_view note; // valid until the next piece is read
};

enum class Hop { Whole, Short, Broken };

std::uint32_t LittleEndian(const char* at) {
    const auto* p = reinterpret_cast<const unsigned char*>(at);
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Hops over the record at the start of bytes as the data file's reader reads it: three text
// blocks, each a length counting a terminating 0 and that many bytes holding a 0, then six
// values. Short: the record goes on past bytes, into the fileLeft - bytes.size() bytes still
// to read; Broken: it cannot be read whole however many come.
Hop HopRecord(std::string_view bytes, std::size_t fileLeft, std::size_t& used, Hopped& rec) {
    std::size_t at = 0;
    const auto fits = [&](std::size_t size) {
        return bytes.size() - at >= size ? Hop::Whole
               : fileLeft - at >= size   ? Hop::Short
                                         : Hop::Broken;
    };
    for (int block = 0; block < 3; ++block) {
        if (const Hop hop = fits(4); hop != Hop::Whole) {
            return hop;
        }
        const std::uint32_t length = LittleEndian(bytes.data() + at);
        at += 4;
        if (length == 0) {
            return Hop::Broken;
        }
        if (const Hop hop = fits(length); hop != Hop::Whole) {
            return hop;
        }
        const char* text = bytes.data() + at;
        // A saved block ends in its 0: the note is the one text whose bytes are needed.
        if (block == 2 || text[length - 1] != '\0') {
            const void* nul = std::memchr(text, 0, length);
            if (nul == nullptr) {
                return Hop::Broken;
            }
            rec.note = std::string_view(
                text, static_cast<std::size_t>(static_cast<const char*>(nul) - text));
        }
        at += length;
    }
    if (const Hop hop = fits(24); hop != Hop::Whole) {
        return hop;
    }
    rec.kind = static_cast<RecordKind>(static_cast<std::int8_t>(LittleEndian(bytes.data() + at)));
    rec.id = LittleEndian(bytes.data() + at + 12);
    used = at + 24;
    return Hop::Whole;
}

// Calls onRecord for each record of the data file at path, in the file's order; true when the
// file loads whole and holds a record: every save writes the head first, so that an empty
// file (a crash can leave one) is no save's book. Opened without waiting, and only a regular file
// is read. The file comes in pieces as its load takes it, so a file that shrank since it was opened
// ends where it ends now, as its load does.
template <class OnRecord> bool ScanDataFile(const std::string& path, OnRecord onRecord) {
    struct stat st {};
    const FileDescriptor file(OpenToRead(path, st));
    if (file.get() < 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    FilePieces pieces(file.get(), static_cast<std::size_t>(st.st_size));
    bool anyRecord = false;
    for (;;) {
        std::string_view bytes;
        int error = 0;
        if (!pieces.Next(bytes, error)) {
            return false;
        }
        const std::size_t length = bytes.size();
        Hop hop = Hop::Whole;
        while (!bytes.empty()) {
            std::size_t used = 0;
            Hopped rec{};
            hop = HopRecord(bytes, bytes.size() + pieces.ToCome(), used, rec);
            if (hop != Hop::Whole) {
                break;
            }
            onRecord(rec);
            anyRecord = true;
            bytes.remove_prefix(used);
        }
        if (hop == Hop::Broken) {
            return false; // at the file's end a record cut short is broken, never short
        }
        if (pieces.ToCome() == 0) {
            return anyRecord;
        }
        pieces.Take(length - bytes.size());
    }
}

bool IsEntry(RecordKind kind) {
    return kind == qkFreeEntry || kind == qkFiledEntry;
}

} // namespace

BackupCounts CountBackup(const std::string& path) {
    BackupCounts counts;
    counts.readable = ScanDataFile(path, [&counts](const Hopped& rec) {
        counts.groups += rec.kind == qkGroup;
        counts.quests += rec.kind == qkQuest;
        counts.entries += IsEntry(rec.kind);
    });
    if (!counts.readable) {
        counts = BackupCounts();
    }
    return counts;
}

BookSnapshot SnapshotOf(const GQuestLst& book) {
    BookSnapshot snapshot;
    for (const GQuestRec* rec = book.First->Next; rec != nullptr; rec = rec->Next) {
        snapshot.records.insert_or_assign(rec->Id,
                                          BookSnapshot::Record{rec->Kind, std::string(rec->Note)});
    }
    return snapshot;
}

BackupDifference DifferenceOf(const std::string& path, const BookSnapshot& snapshot) {
    BackupDifference difference;
    std::unordered_set<std::uint32_t> entriesSeen;
    difference.readable = ScanDataFile(path, [&](const Hopped& rec) {
        // The head and kinds no record has stay out of the book when it is loaded.
        if (rec.kind != qkGroup && rec.kind != qkQuest && !IsEntry(rec.kind)) {
            return;
        }
        const auto now = snapshot.records.find(rec.id);
        if (IsEntry(rec.kind)) {
            entriesSeen.insert(rec.id);
            difference.entriesOnlyInBackup +=
                now == snapshot.records.end() || !IsEntry(now->second.kind);
        }
        difference.notesChanged += now != snapshot.records.end() && now->second.note != rec.note;
    });
    if (!difference.readable) {
        return BackupDifference();
    }
    for (const auto& [id, rec] : snapshot.records) {
        difference.entriesOnlyInBook += IsEntry(rec.kind) && !entriesSeen.contains(id);
    }
    return difference;
}
