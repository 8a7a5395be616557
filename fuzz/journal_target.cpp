// The journal reader on any bytes, once into an empty book and twice into a book loaded from
// a fixed sample with groups, quests, free and filed entries, answering the question about
// vanished work No and then Yes. Afterwards the book must be whole and survive a save and a
// reload, groups and quests must be as they were, entries that stayed must keep everything
// but Seen, and new entries must follow them with the next Ids; the entries must be exactly
// those the journal gives, with the vanished work the answer kept.

#include "book_checks.h"

#include "core/cp1251.h"
#include "core/exceptions.h"
#include "core/text_lines.h"

#include <cstdint>
#include <fstream>
#include <iterator>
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
        fuzz::InstallMessageBoxes();
        fuzz::Require(book.SaveData(file), "cannot write the sample book");
        return file;
    }();
    return path;
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) {
        s.remove_prefix(1);
    }
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) {
        s.remove_suffix(1);
    }
    return s;
}

void EraseFirst(std::string& s, std::string_view what) {
    if (const std::size_t at = s.find(what); at != std::string::npos) {
        s.erase(at, what.size());
    }
}

struct JournalEntry {
    std::string date, text;
};

// The entries the journal gives, cleaned, each text once (with the date it first came
// with), in the file's order; entries whose text cleans to nothing are left out.
std::vector<JournalEntry> EntriesOf(const std::string& bytes) {
    TStringList lines;
    lines.SetText(bytes);
    const std::size_t n = lines.Count();
    std::vector<JournalEntry> out;
    std::set<std::string> texts;
    std::size_t i = 0;
    while (i < n) {
        std::string_view date;
        do {
            date = Trimmed(lines[i++]);
        } while (date.empty() && i < n);
        std::string_view text;
        while (i < n && (text = Trimmed(lines[i++])).empty()) {
        }
        if (++i >= n) {
            break;
        }
        JournalEntry entry{std::string(date), std::string(text)};
        EraseFirst(entry.date, "<FONT COLOR=\"9F0000\">");
        EraseFirst(entry.date, "</FONT><BR>");
        std::erase_if(entry.text, [](char c) { return c == '@' || c == '#' || c == 0x7F; });
        if (!entry.text.empty() && texts.insert(entry.text).second) {
            out.push_back(std::move(entry));
        }
    }
    return out;
}

// A vanished entry of this kind and note is the player's work, which goes only when the
// player answers Yes.
bool HoldsWork(const fuzz::StoredRecord& r) {
    return r.kind == qkFiledEntry || !r.note.empty();
}

// What a read must do to the book: the question it asks (none when no work would go), and
// the book it leaves. That is groups and quests as they were, the entries whose texts the
// journal still gives as they were, the vanished entries holding work when the answer is No
// (still unseen), then a new free entry for every other text.
struct ReadOutcome {
    std::vector<std::string> asked;
    std::vector<fuzz::StoredRecord> book;
};

ReadOutcome ExpectedAfterRead(const GQuestLst& book, const std::vector<JournalEntry>& journal,
                              bool answerYes) {
    std::set<std::string> given;
    for (const JournalEntry& e : journal) {
        given.insert(e.text);
    }
    std::size_t worked = 0;
    for (const fuzz::StoredRecord& r : fuzz::RecordsAfterHead(book)) {
        worked += fuzz::IsEntry(static_cast<RecordKind>(r.kind)) && given.count(r.text) == 0 &&
                          HoldsWork(r)
                      ? 1u
                      : 0u;
    }
    ReadOutcome outcome;
    if (worked > 0) {
        outcome.asked.push_back(
            Cp1251("В журнале больше нет записей, разобранных по квестам или с примечаниями: ") +
            std::to_string(worked) + Cp1251(". Удалить их?"));
    }
    std::set<std::string> held;
    std::vector<fuzz::StoredRecord>& out = outcome.book;
    for (fuzz::StoredRecord r : fuzz::RecordsAfterHead(book)) {
        const bool entry = fuzz::IsEntry(static_cast<RecordKind>(r.kind));
        if (!entry || given.count(r.text) != 0) {
            r.seen = true;
            out.push_back(r);
            if (entry) {
                held.insert(r.text);
            }
        } else if (!answerYes && HoldsWork(r)) {
            r.seen = false;
            out.push_back(r);
        }
    }
    std::uint32_t id = book.LastId;
    for (const JournalEntry& e : journal) {
        if (held.count(e.text) == 0) {
            out.push_back({e.text, e.date, "", qkFreeEntry, false, true, false, ++id, 0});
        }
    }
    return outcome;
}

void ReadAndCheck(GQuestLst& book, const std::string& journal, bool answerYes) {
    fuzz::CheckInvariants(book);
    const std::uint32_t lastIdBefore = book.LastId;
    std::map<std::uint32_t, fuzz::StoredRecord> before;
    for (const fuzz::StoredRecord& r : fuzz::RecordsAfterHead(book)) {
        before.emplace(r.id, r);
    }

    std::ifstream in(journal, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const ReadOutcome expected = ExpectedAfterRead(book, EntriesOf(bytes), answerYes);

    fuzz::InstallMessageBoxes();
    fuzz::AskedQuestions() = {{}, answerYes ? mrYes : mrNo};
    try {
        book.ReadJournal(journal);
    } catch (const EFOpenError&) {
        fuzz::Fail("a journal that is there and does not change cannot be read");
    }

    fuzz::CheckInvariants(book);
    fuzz::Require(fuzz::AskedQuestions().asked == expected.asked,
                  "the read did not ask about exactly the work it would remove");
    fuzz::Require(fuzz::RecordsAfterHead(book) == expected.book,
                  "the book is not the journal's entries merged into it");
    std::set<std::string> texts;
    std::uint32_t nextNewId = lastIdBefore + 1;
    bool inNewOnes = false;
    for (const fuzz::StoredRecord& r : fuzz::RecordsAfterHead(book)) {
        fuzz::Require(r.seen || (!answerYes && HoldsWork(r)), "a record left unseen after a read");
        const auto old = before.find(r.id);
        if (old != before.end()) {
            fuzz::Require(!inNewOnes, "a new entry stands before an old record");
            fuzz::StoredRecord kept = old->second;
            kept.seen = r.seen;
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
    ReadAndCheck(empty, journal, false);

    // The sample's filed and noted entries: kept when the player answers No, gone on Yes.
    for (const bool answerYes : {false, true}) {
        GQuestLst sample;
        sample.LoadData(SamplePath());
        fuzz::Require(!sample.LoadDamaged(), "the sample book loads as damaged");
        ReadAndCheck(sample, journal, answerYes);
    }
    return 0;
}
