// The journal reader on any bytes, once into an empty book and once into a book loaded from
// a fixed sample with groups, quests, free and filed entries. Afterwards the book must be
// whole and survive a save and a reload, groups and quests must be as they were, entries
// that stayed must keep everything but Seen, and new entries must follow them with the
// next Ids.

#include "book_checks.h"

#include "core/exceptions.h"

#include <cstdint>
#include <map>
#include <set>

namespace {

GQuestRec* Add(GQuestLst& book, RecordKind kind, const char* text, const char* date = "") {
    auto* rec = new GQuestRec(date, text, kind);
    rec->InsertNew(book.First, ++book.LastId);
    return rec;
}

// The sample's data file, written once. A group and a quest share their names with journal
// texts the fuzzer is likely to make, and each kind of entry has a note to lose.
const std::string& SamplePath() {
    static const std::string path = [] {
        GQuestLst book;
        GQuestRec* group = Add(book, qkGroup, "a");
        group->Expanded = true;
        GQuestRec* quest = Add(book, qkQuest, "b");
        quest->AssignTo(group);
        quest->Done = true;
        Add(book, qkQuest, "x")->AssignTo(group);
        Add(book, qkFreeEntry, "c", "1 June")->Note = "free";
        GQuestRec* filed = Add(book, qkFreeEntry, "d", "2 June");
        filed->AssignTo(quest);
        filed->Note = "filed";
        Add(book, qkFreeEntry, "I reached the harbour town and took a room at the inn.",
            "12 June, Day 1");
        Add(book, qkFreeEntry, "b", "3 June"); // the quest's name as an entry's text
        const std::string file = fuzz::ScratchDir::Get().File("sample.dat");
        fuzz::InstallFailingMessageBox();
        fuzz::Require(book.SaveData(file), "cannot write the sample book");
        return file;
    }();
    return path;
}

void ReadAndCheck(GQuestLst& book, const std::string& journal) {
    fuzz::CheckInvariants(book);
    const std::uint32_t lastIdBefore = book.LastId;
    std::map<std::uint32_t, fuzz::StoredRecord> before;
    for (const fuzz::StoredRecord& r : fuzz::RecordsAfterHead(book)) {
        before.emplace(r.id, r);
    }

    try {
        book.ReadJournal(journal);
    } catch (const EFOpenError&) {
        fuzz::Fail("a journal that is there and does not change cannot be read");
    }

    fuzz::CheckInvariants(book);
    std::set<std::string> texts;
    std::uint32_t nextNewId = lastIdBefore + 1;
    bool inNewOnes = false;
    for (const fuzz::StoredRecord& r : fuzz::RecordsAfterHead(book)) {
        fuzz::Require(r.seen, "a record left unseen after a read");
        const auto old = before.find(r.id);
        if (old != before.end()) {
            fuzz::Require(!inNewOnes, "a new entry stands before an old record");
            fuzz::StoredRecord kept = old->second;
            kept.seen = true;
            fuzz::Require(r == kept, "a read changed a record it kept");
        } else {
            fuzz::Require(r.kind == qkFreeEntry, "a new record is no free entry");
            fuzz::Require(r.id == nextNewId++, "new entries do not take the next Ids");
            fuzz::Require(r.note.empty(), "a new entry has a note");
            inNewOnes = true;
        }
        if (fuzz::IsEntry(static_cast<RecordKind>(r.kind))) {
            fuzz::Require(!r.text.empty(), "an entry with an empty text");
            fuzz::Require(texts.insert(r.text).second, "two entries with one text");
        }
    }
    fuzz::Require(book.LastId == nextNewId - 1, "LastId is not the last new Id");
    for (const auto& [id, r] : before) {
        if (!fuzz::IsEntry(static_cast<RecordKind>(r.kind))) {
            fuzz::Require(book.FindById(id) != nullptr, "a read removed a group or quest");
        }
    }
    fuzz::CheckSaveAndReload(book);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string journal = fuzz::ScratchDir::Get().File("JOURNAL.HTM");
    fuzz::WriteFile(journal, reinterpret_cast<const char*>(data), size);

    GQuestLst empty;
    ReadAndCheck(empty, journal);

    GQuestLst sample;
    sample.LoadData(SamplePath());
    fuzz::Require(!sample.LoadDamaged(), "the sample book loads as damaged");
    ReadAndCheck(sample, journal);
    return 0;
}
