#pragma once

// What must hold of a quest book after any input, checked by every fuzz target. A violation
// prints what failed and traps, so that the fuzzer keeps the input.

#include "common/stored_record.h"
#include "core/message_dlg.h"
#include "quest/quest_lst.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace fuzz {

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "book check failed: %s\n", what);
    __builtin_trap();
}

inline void Require(bool holds, const char* what) {
    if (!holds) {
        Fail(what);
    }
}

// A folder of this process's own for the files a target writes, removed at exit. It lies in
// TMPDIR when that is set (libFuzzer may end a process without running destructors, so a
// caller can remove TMPDIR afterwards), else in memory (/dev/shm) where there is one, so that
// a run is not bound by the disk.
class ScratchDir {
public:
    static const ScratchDir& Get() {
        static const ScratchDir dir;
        return dir;
    }
    std::string File(const char* name) const { return path_ + "/" + name; }

private:
    ScratchDir() {
        std::error_code ec;
        const char* tmpdir = std::getenv("TMPDIR");
        const std::string base = tmpdir != nullptr && *tmpdir != '\0' ? std::string(tmpdir)
                                 : std::filesystem::is_directory("/dev/shm", ec)
                                     ? std::string("/dev/shm")
                                     : std::filesystem::temp_directory_path().string();
        std::string pattern = base + "/tolvane-fuzz-XXXXXX";
        Require(::mkdtemp(pattern.data()) != nullptr, "cannot make a scratch folder");
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string path_;
};

inline void WriteFile(const std::string& path, const char* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
    Require(static_cast<bool>(out), "cannot write a scratch file");
}

// The questions the book asked, and the answer every question gets.
struct Questions {
    std::vector<std::string> asked;
    int answer = mrNo;
};

inline Questions& AskedQuestions() {
    static Questions questions;
    return questions;
}

// An error box is a fault of its own: the scratch folder is always writable, and a save that
// fails there is a fault. A question is answered and recorded, for the target to judge.
inline void InstallMessageBoxes() {
    static const bool installed = [] {
        SetMessageDlgHandler([](const std::string& text, TMsgDlgType type, TMsgDlgBtn) -> int {
            if (type != mtConfirmation) {
                Fail("an error box was shown");
            }
            AskedQuestions().asked.push_back(text);
            return AskedQuestions().answer;
        });
        return true;
    }();
    (void)installed;
}

inline bool IsEntry(RecordKind kind) {
    return kind == qkFreeEntry || kind == qkFiledEntry;
}

// The rank of a kind in the chain's order; kinds no record of a chain may have rank 99.
inline int OrderRank(RecordKind kind) {
    switch (kind) {
    case qkHead:
        return 0;
    case qkGroup:
        return 1;
    case qkQuest:
        return 2;
    case qkFreeEntry:
    case qkFiledEntry:
        return 3;
    }
    return 99;
}

enum class Ids { MustBeUnique, AsStored };

// The book's invariants: the head first and the only head, order by kind, links that agree
// both ways, LastId at least every Id, and unique Ids (unless the input itself stored
// repeated ones, which the loader takes as stored).
inline void CheckInvariants(const GQuestLst& book, Ids ids = Ids::MustBeUnique) {
    const GQuestRec* head = book.First;
    Require(head != nullptr, "no head");
    Require(head->Kind == qkHead, "the first record is no head");
    Require(head->Prev == nullptr, "the head has a Prev");
    Require(head->Id == 0 && head->OwnerId == 0, "the head's Id or OwnerId is not 0");
    Require(head->Text.empty() && head->Date.empty() && head->Note.empty(),
            "the head holds a text");

    std::unordered_set<std::uint32_t> seen{head->Id};
    int rank = 0;
    for (const GQuestRec *rec = head->Next, *prev = head; rec != nullptr;
         prev = rec, rec = rec->Next) {
        Require(rec->Prev == prev, "Prev does not name the record before");
        Require(rec->Kind != qkHead, "a second head");
        const int r = OrderRank(rec->Kind);
        Require(r != 99, "a record of a kind outside 1 to 4");
        Require(r >= rank, "records out of kind order");
        rank = r;
        Require(rec->Id <= book.LastId, "an Id above LastId");
        const bool fresh = seen.insert(rec->Id).second;
        Require(fresh || ids == Ids::AsStored, "two records share an Id");
    }
}

using StoredRecord = ::StoredRecord;

// The records after the head, in chain order. The head's fields are fixed by the invariants,
// except Seen, which a reload does not bring back (the stored head is dropped).
inline std::vector<StoredRecord> RecordsAfterHead(const GQuestLst& book) {
    return StoredRecords(book.First->Next);
}

// Saves the book and loads the file into a new book: the new book must hold every record
// with every field, in order, and be whole.
inline void CheckSaveAndReload(GQuestLst& book, Ids ids = Ids::MustBeUnique) {
    InstallMessageBoxes();
    const std::string path = ScratchDir::Get().File("TOLVANE.DAT");
    const std::vector<StoredRecord> before = RecordsAfterHead(book);
    const std::size_t questions = AskedQuestions().asked.size();
    Require(book.SaveData(path), "SaveData failed");
    Require(AskedQuestions().asked.size() == questions, "a save asked a question");
    Require(RecordsAfterHead(book) == before, "SaveData changed the book");
    GQuestLst reloaded;
    reloaded.LoadData(path);
    Require(!reloaded.LoadDamaged(), "a saved file loads as damaged");
    CheckInvariants(reloaded, ids);
    Require(RecordsAfterHead(reloaded) == before, "a reload changed the book");
    Require(reloaded.RecordsLoaded() == before.size() + 1, "a reload counted other records");
}

} // namespace fuzz
