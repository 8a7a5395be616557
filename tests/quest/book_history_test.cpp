// Undo and redo on the book's level: every command taken back and done again exactly, to the
// byte a save writes and the last Id.

#include "common/temp_dir.h"
#include "core/message_dlg.h"
#include "quest/book_commands.h"
#include "quest/book_history.h"
#include "quest/save_faults/saved_books.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// What a save of the book would write, with the last Id, which the file does not hold.
std::string SavedBytes(const GQuestLst& book) {
    return BytesOf(book) + "|" + std::to_string(book.LastId);
}

std::vector<GQuestRec*> RecordsOf(const GQuestLst& book, std::initializer_list<RecordKind> kinds) {
    std::vector<GQuestRec*> out;
    for (GQuestRec* rec = book.First->Next; rec != nullptr; rec = rec->Next) {
        for (const RecordKind kind : kinds) {
            if (rec->Kind == kind) {
                out.push_back(rec);
            }
        }
    }
    return out;
}

// Commands at random, as a player might give them, over a small book and journal.
class RandomPlayer {
public:
    explicit RandomPlayer(unsigned seed, const std::string& journal)
        : random_(seed), journal_(journal) {
        std::remove(backup_.c_str()); // each seed's walk its own
        SetMessageDlgHandler([this](const std::string&, TMsgDlgType, TMsgDlgBtn) {
            return Chance(2) ? mrYes : mrNo;
        });
    }
    ~RandomPlayer() { SetMessageDlgHandler(nullptr); }

    // One command, recorded in step; may change nothing (a group that is not empty).
    void Command(GQuestLst& book, BookStep& step) {
        const auto groups = RecordsOf(book, {qkGroup});
        const auto quests = RecordsOf(book, {qkQuest});
        const auto entries = RecordsOf(book, {qkFreeEntry, qkFiledEntry});
        const auto filed = RecordsOf(book, {qkFiledEntry});
        const auto any = RecordsOf(book, {qkGroup, qkQuest, qkFreeEntry, qkFiledEntry});
        switch (Pick(10)) {
        case 0:
            AddGroup(step, new GQuestRec("", "G" + std::to_string(made_++), qkGroup));
            break;
        case 1:
            if (!groups.empty()) {
                GQuestRec* group = OneOf(groups);
                auto* quest = new GQuestRec("", "Q" + std::to_string(made_++), qkQuest);
                quest->Note = Chance(2) ? "note" : "";
                AddQuest(step, quest, group);
                step.SetExpanded(group, true); // the new quest opens its group
            }
            break;
        case 2:
            if (!entries.empty() && !quests.empty()) {
                FileEntry(book, step, OneOf(entries),
                          Chance(3) && !filed.empty() ? OneOf(filed) : OneOf(quests));
            }
            break;
        case 3:
            if (!filed.empty()) {
                ReleaseEntry(book, step, OneOf(filed));
            }
            break;
        case 4:
            if (!quests.empty()) {
                ToggleDone(step, OneOf(quests));
            }
            break;
        case 5:
            if (!groups.empty() || !quests.empty()) {
                DeleteRecord(book, step,
                             Chance(2) && !groups.empty() ? OneOf(groups)
                             : !quests.empty()            ? OneOf(quests)
                                                          : OneOf(groups));
            }
            break;
        case 6:
            if (!any.empty()) {
                GQuestRec* rec = OneOf(any);
                BeginEdit(step, rec);
                if (rec->Kind == qkGroup || rec->Kind == qkQuest) {
                    rec->Text = "renamed " + std::to_string(made_++);
                }
                rec->Note = Chance(3) ? "" : "a note " + std::to_string(made_++);
            }
            break;
        case 7:
            if (!any.empty()) {
                const auto movable = RecordsOf(book, {qkGroup, qkQuest, qkFiledEntry});
                if (!movable.empty()) {
                    GQuestRec* dragged = OneOf(movable);
                    Drop(book, step, dragged, OneOf(any));
                    for (GQuestRec* rec : movable) {
                        if (Chance(8)) {
                            step.SetExpanded(rec, !rec->Expanded); // as the drop's selection
                        }
                    }
                }
            }
            break;
        case 8:
            WriteJournal();
            ReadJournal(book, step, journal_);
            break;
        case 9:
            // A save's backup of the book as it stands, to be brought back a few moves later.
            if (Chance(2)) {
                WriteBytes(backup_, BytesOf(book));
            } else if (const std::unique_ptr<GQuestLst> backup = LoadBackup(backup_)) {
                // Bringing back the very book is a step too, but one the walk's states, which
                // tell steps apart by the bytes alone, cannot see.
                if (SavedBytes(*backup) != SavedBytes(book)) {
                    RestoreBook(book, step, *backup, "26.12.2026 21:05");
                }
            }
            break;
        }
    }

private:
    std::size_t Pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }
    bool Chance(std::size_t in) { return Pick(in) == 0; }
    GQuestRec* OneOf(const std::vector<GQuestRec*>& records) {
        return records[Pick(records.size())];
    }

    // Some of a pool of texts, some repeated, in an order of their own.
    void WriteJournal() {
        std::ofstream out(journal_, std::ios::binary | std::ios::trunc);
        const std::size_t count = Pick(12);
        for (std::size_t i = 0; i < count; ++i) {
            out << "<FONT COLOR=\"9F0000\">day " << i << "</FONT><BR>\r\nentry " << Pick(16)
                << "\r\n<P>\r\n";
        }
        out << "\r\n";
    }

    std::mt19937 random_;
    std::string journal_;
    std::string backup_ = journal_ + ".backup";
    int made_ = 0;
};

// The book's save after each step done so far; the history stands at index done.
struct Walk {
    GQuestLst book;
    BookHistory history;
    std::vector<std::string> states{SavedBytes(book)};
    std::size_t done = 0;

    void Do(RandomPlayer& player) {
        auto step = std::make_unique<BookStep>(book, "");
        player.Command(book, *step);
        const std::string now = SavedBytes(book);
        const bool changed = now != states[done];
        history.Add(std::move(step));
        if (changed) {
            states.resize(done + 1);
            states.push_back(now);
            ++done;
        }
        ASSERT_EQ(history.CanUndo(), done > 0);
        ASSERT_EQ(history.CanRedo(), done + 1 < states.size());
    }
    void Undo() {
        if (history.Undo() != nullptr) {
            --done;
        }
        ASSERT_EQ(SavedBytes(book), states[done]) << "undo to " << done;
    }
    void Redo() {
        if (history.Redo() != nullptr) {
            ++done;
        }
        ASSERT_EQ(SavedBytes(book), states[done]) << "redo to " << done;
    }
    ~Walk() { history.Clear(); }
};

TEST(UndoRedo, randomCommandsTakenBackAndDoneAgainToTheByte) {
    TempDir dir;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomPlayer player(seed, dir.File("JOURNAL.HTM"));
        std::mt19937 moves(seed * 7919);
        Walk walk;
        for (int i = 0; i < 60; ++i) {
            const auto move = moves() % 10;
            if (move < 6) {
                ASSERT_NO_FATAL_FAILURE(walk.Do(player));
            } else if (move < 8) {
                ASSERT_NO_FATAL_FAILURE(walk.Undo());
            } else {
                ASSERT_NO_FATAL_FAILURE(walk.Redo());
            }
        }
        while (walk.history.CanRedo()) {
            ASSERT_NO_FATAL_FAILURE(walk.Redo());
        }
        const std::size_t steps = walk.done;
        while (walk.history.CanUndo()) {
            ASSERT_NO_FATAL_FAILURE(walk.Undo());
        }
        ASSERT_EQ(SavedBytes(walk.book), walk.states.front());
        for (std::size_t i = 0; i < steps; ++i) {
            ASSERT_NO_FATAL_FAILURE(walk.Redo());
        }
        ASSERT_EQ(SavedBytes(walk.book), walk.states.back());
    }
}

} // namespace

namespace {

GQuestRec* AddQuestTo(GQuestLst& book, BookHistory& history) {
    auto step = std::make_unique<BookStep>(book, "");
    auto* group = new GQuestRec("", "G", qkGroup);
    AddGroup(*step, group);
    auto* quest = new GQuestRec("", "Q", qkQuest);
    AddQuest(*step, quest, group);
    history.Add(std::move(step));
    return quest;
}

void Edit(GQuestLst& book, BookHistory& history, GQuestRec* rec, std::string note) {
    auto step = std::make_unique<BookStep>(book, "");
    BeginEdit(*step, rec);
    rec->Note = std::move(note);
    history.Add(std::move(step));
}

TEST(UndoRedo, keepsTheNewestThousandStepsAndTheNewestStepWhateverItHolds) {
    GQuestLst book;
    BookHistory history;
    const std::uint64_t empty = history.Place();
    GQuestRec* quest = AddQuestTo(book, history);
    const std::uint64_t withQuest = history.Place();
    EXPECT_NE(withQuest, empty);
    history.Undo();
    EXPECT_EQ(history.Place(), empty);
    history.Redo();
    EXPECT_EQ(history.Place(), withQuest);
    for (int i = 0; i < 1004; ++i) {
        auto step = std::make_unique<BookStep>(book, "");
        ToggleDone(*step, quest);
        history.Add(std::move(step));
    }
    EXPECT_EQ(history.Steps(), BookHistory::kMinSteps);
    std::size_t undone = 0;
    while (history.Undo() != nullptr) {
        ++undone;
    }
    EXPECT_EQ(undone, BookHistory::kMinSteps);
    EXPECT_NE(history.Place(), empty) << "the book stands after the steps dropped";
    EXPECT_NE(history.Place(), withQuest);
    EXPECT_EQ(quest->Done, false); // 1004 toggles, of which the first 4 stay
    EXPECT_NE(book.First->Next, nullptr) << "the quest's own step went, not its records";

    // Each step holds the note the other side of it had: the one that takes 65 MB back is
    // kept while it is the newest, and goes, with everything before it, once it is not.
    history.Clear();
    Edit(book, history, quest, "small");
    Edit(book, history, quest, std::string(65u << 20, 'n'));
    Edit(book, history, quest, "");
    EXPECT_EQ(history.Steps(), 3u);
    Edit(book, history, quest, "again");
    EXPECT_EQ(history.Steps(), 1u);
    EXPECT_LT(history.Bytes(), 1u << 20);
    history.Clear();
}

// A branch opened or closed by hand, outside any step, after a step that touched its record:
// the step takes back and does again only what it changed itself, and an undo and a redo
// give back the book as they found it.
struct HandBranchCase {
    const char* name;
    bool stepOpens; // besides the status the step changes
    bool handOpens; // the player's hand after the step, from where the step left the branch
    bool afterUndo; // the branch once the step is taken back
};

void PrintTo(const HandBranchCase& c, std::ostream* os) {
    *os << c.name;
}

class HandBranch : public testing::TestWithParam<HandBranchCase> {};

TEST_P(HandBranch, isNoStepsToTakeBack) {
    const HandBranchCase& c = GetParam();
    GQuestLst book;
    BookHistory history;
    GQuestRec* quest = AddQuestTo(book, history);
    quest->Expanded = false;
    auto step = std::make_unique<BookStep>(book, "");
    ToggleDone(*step, quest);
    step->SetExpanded(quest, c.stepOpens);
    history.Add(std::move(step));
    quest->Expanded = c.handOpens;

    history.Undo();
    EXPECT_FALSE(quest->Done);
    EXPECT_EQ(quest->Expanded, c.afterUndo);
    history.Redo();
    EXPECT_TRUE(quest->Done);
    EXPECT_EQ(quest->Expanded, c.handOpens);
    history.Clear();
}

INSTANTIATE_TEST_SUITE_P(Table, HandBranch,
                         testing::Values(HandBranchCase{"openedByHand", false, true, true},
                                         HandBranchCase{"leftClosed", false, false, false},
                                         HandBranchCase{"openedByTheStep", true, true, false},
                                         HandBranchCase{"openedByTheStepClosedByHand", true, false,
                                                        false}),
                         [](const auto& row) { return std::string(row.param.name); });

// Only a damaged file stores an Id so high that the records must be given new ones first.
TEST(UndoRedo, newIdsGivenToEveryRecordAreTakenBackToo) {
    GQuestLst book;
    BookHistory history;
    AddQuestTo(book, history);
    history.Clear();
    for (GQuestRec* rec = book.First->Next; rec != nullptr; rec = rec->Next) {
        rec->Id = rec->Id == book.LastId ? 0xFFFFFFFFu : rec->Id;
        rec->OwnerId = rec->OwnerId == book.LastId ? 0xFFFFFFFFu : rec->OwnerId;
    }
    book.LastId = 0xFFFFFFFFu;
    const std::string before = SavedBytes(book);
    AddQuestTo(book, history);
    const std::string after = SavedBytes(book);
    ASSERT_EQ(book.First->Next->Id, kFirstLastId + 1);
    history.Undo();
    EXPECT_EQ(SavedBytes(book), before);
    history.Redo();
    EXPECT_EQ(SavedBytes(book), after);
    history.Clear();
}

// A file that stores an Id at or near the highest makes a re-read give every record a new Id
// while it places the new entries. Undone, the book is the file again: the Ids, and the marks
// the read had changed before the new Ids were given, among them those of an entry it removed.
struct HighIdCase {
    const char* name;
    std::uint32_t lastId;          // the Id of the last entry stored
    std::vector<std::string> news; // in the journal after the stored entries it names
};

void PrintTo(const HighIdCase& c, std::ostream* os) {
    *os << c.name;
}

class HighIdReRead : public testing::TestWithParam<HighIdCase> {};

TEST_P(HighIdReRead, undoneGivesBackTheFileToTheByte) {
    TempDir dir;
    const std::string data = dir.File("TOLVANE.DAT");
    const std::string journal = dir.File("JOURNAL.HTM");
    {
        GQuestLst stored;
        // A group, which the read marks seen, "a" unseen, which it marks seen too, and "gone"
        // seen, which it removes.
        auto* group = new GQuestRec("", "group", qkGroup);
        group->InsertNew(stored.First, GetParam().lastId - 2);
        auto* gone = new GQuestRec("d", "gone", qkFreeEntry);
        gone->InsertNew(stored.First, GetParam().lastId - 1);
        gone->Seen = true;
        auto* a = new GQuestRec("d", "a", qkFreeEntry);
        a->InsertNew(stored.First, GetParam().lastId);
        WriteBytes(data, BytesOf(stored));
    }
    std::string lines = "<FONT COLOR=\"9F0000\">d</FONT><BR>\r\na\r\n<P>\r\n";
    for (const std::string& text : GetParam().news) {
        lines += "<FONT COLOR=\"9F0000\">d</FONT><BR>\r\n" + text + "\r\n<P>\r\n";
    }
    WriteBytes(journal, lines + "\r\n");
    const std::string file = ReadBytes(data);

    GQuestLst book;
    book.LoadData(data);
    ASSERT_EQ(book.LastId, GetParam().lastId);
    BookHistory history;
    auto reread = std::make_unique<BookStep>(book, "");
    ReadJournal(book, *reread, journal);
    history.Add(std::move(reread));
    ASSERT_LT(book.LastId, kFirstLastId + 10) << "every record was given a new Id";
    const std::string after = SavedBytes(book);

    history.Undo();
    ASSERT_TRUE(book.SaveData(data));
    EXPECT_EQ(ReadBytes(data), file);
    GQuestLst saved;
    saved.LoadData(data);
    const GQuestRec* a = saved.First->Next->Next->Next;
    ASSERT_EQ(std::string(a->Text), "a");
    EXPECT_FALSE(a->Seen);
    EXPECT_EQ(a->Id, GetParam().lastId);
    EXPECT_TRUE(a->Prev->Seen) << "the removed entry";
    EXPECT_FALSE(saved.First->Next->Seen) << "the group";

    history.Redo();
    EXPECT_EQ(SavedBytes(book), after);
    history.Clear();
}

INSTANTIATE_TEST_SUITE_P(Table, HighIdReRead,
                         testing::Values(HighIdCase{"highestStored", 0xFFFFFFFFu, {"b"}},
                                         HighIdCase{
                                             "highestGivenToTheFirstNew", 0xFFFFFFFEu, {"b", "c"}}),
                         [](const auto& row) { return std::string(row.param.name); });

// A re-read of a large book holds what it changed, not the book.
TEST(UndoRedo, reReadStepHoldsWhatChangedOnly) {
    TempDir dir;
    const std::string journal = dir.File("JOURNAL.HTM");
    const auto write = [&journal](int from, int to) {
        std::ofstream out(journal, std::ios::binary | std::ios::trunc);
        for (int i = from; i < to; ++i) {
            out << "<FONT COLOR=\"9F0000\">d</FONT><BR>\r\nentry number " << i << " of the book"
                << "\r\n<P>\r\n";
        }
        out << "\r\n";
    };
    GQuestLst book;
    BookHistory history;
    write(0, 20000);
    auto import = std::make_unique<BookStep>(book, "");
    ReadJournal(book, *import, journal);
    history.Add(std::move(import));
    const std::string imported = SavedBytes(book);

    write(10, 20010); // ten gone, ten new
    auto reread = std::make_unique<BookStep>(book, "");
    ReadJournal(book, *reread, journal);
    EXPECT_LT(reread->Bytes(), 4000u);
    history.Add(std::move(reread));
    history.Undo();
    EXPECT_EQ(SavedBytes(book), imported);
    history.Clear();
}

} // namespace
