#include "common/failing_read.h"
#include "common/temp_dir.h"
#include "core/cp1251.h"
#include "core/exceptions.h"
#include "core/message_dlg.h"
#include "core/text_lines.h"
#include "quest/quest_lst.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Entry {
    std::string date, text;
    int kind;
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> Entries(const GQuestLst& book) {
    std::vector<Entry> out;
    for (const GQuestRec* r = book.First->Next; r != nullptr; r = r->Next) {
        if (r->Kind == qkFreeEntry || r->Kind == qkFiledEntry) {
            out.push_back({std::string(r->Date), std::string(r->Text), r->Kind});
        }
    }
    return out;
}

GQuestRec* Add(GQuestLst& book, RecordKind kind, const std::string& text) {
    auto* rec = new GQuestRec("", text, kind);
    rec->InsertNew(book.First, ++book.LastId);
    return rec;
}

// A journal in the game's layout: each entry a date line, a text line and a <P> line.
std::string JournalOf(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out;
    for (const auto& [date, text] : entries) {
        out += "<FONT COLOR=\"9F0000\">" + date + "</FONT><BR>\r\n" + text + "\r\n<P>\r\n";
    }
    return out + "\r\n"; // the extra line that lets the last entry be taken
}

class Journal : public testing::Test {
protected:
    TempDir dir;
    std::string journal = dir.File("JOURNAL.HTM");
    GQuestLst book;
    // The questions asked, and the answer to give them.
    std::vector<std::string> asked;
    int answer = mrYes;
    void SetUp() override {
        SetMessageDlgHandler(
            [this](const std::string& text, TMsgDlgType type, TMsgDlgBtn defaultButton) {
                EXPECT_EQ(type, mtConfirmation);
                EXPECT_EQ(defaultButton, mbNo) << "Enter would drop the player's work";
                asked.push_back(text);
                return answer;
            });
    }
    void Read(const std::string& bytes) {
        WriteBytes(journal, bytes);
        book.ReadJournal(journal);
    }
    void TearDown() override {
        SetTextFileReadHook(nullptr);
        SetMessageDlgHandler(nullptr);
    }
};

std::string LosingWork(int count) {
    return Cp1251("В журнале больше нет записей, разобранных по квестам или с примечаниями: ") +
           std::to_string(count) + Cp1251(". Удалить их?");
}

const std::string kInn = "I reached the harbour town and took a room at the inn.";
const std::string kRing = "The innkeeper asked me to find her lost silver ring.";

TEST_F(Journal, workedExampleGivesTwoEntriesAndDropsTheUnfinishedLast) {
    Read(Fixture("journal-worked-example.htm"));
    EXPECT_EQ(Entries(book), (std::vector<Entry>{{"12 June, Day 1", kInn, qkFreeEntry},
                                                 {"13 June, Day 2", kRing, qkFreeEntry}}));
    EXPECT_EQ(book.First->Next->Id, 0x1F000001u);
    EXPECT_EQ(book.First->Next->Next->Id, 0x1F000002u);
    EXPECT_EQ(book.LastId, 0x1F000002u);

    Read(Fixture("journal-worked-example.htm") + "\r\n");
    ASSERT_EQ(Entries(book).size(), 3u);
    EXPECT_EQ(Entries(book)[2], (Entry{"14 June, Day 3", "The ring was under the stairs.", 1}));
    EXPECT_EQ(book.LastId, 0x1F000003u);
}

TEST_F(Journal, anEntryIsTakenOnlyWhenALineFollowsItsPassedOverLine) {
    Read("date\r\ntext\r\n<P>");
    EXPECT_TRUE(Entries(book).empty());
    Read("date\r\ntext\r\n<P>\r\nx");
    EXPECT_EQ(Entries(book), (std::vector<Entry>{{"date", "text", qkFreeEntry}}));
}

TEST_F(Journal, blankLinesAreSkippedAndThePassedOverLineIsNeverLookedAt) {
    Read(" \t\r\n\r\nd1\r\n\t \r\n  t1  \r\nd2\r\nt2\r\nd3\r\nt3\r\nx\r\ny\r\n");
    // The line after t1 is d2, passed over; so t2 is read as a date and d3 as its text.
    EXPECT_EQ(Entries(book), (std::vector<Entry>{{"d1", "t1", 1}, {"t2", "d3", 1}}));
}

TEST_F(Journal, lfCrGivesAnEmptyLineThatIsPassedOver) {
    Read("d1\nt1\n\rd2\nt2\n\rx");
    EXPECT_EQ(Entries(book), (std::vector<Entry>{{"d1", "t1", 1}, {"d2", "t2", 1}}));
}

TEST_F(Journal, sameTextUnderTwoDatesGivesOneRecordWithTheFirstDate) {
    Read(JournalOf({{"day 1", "same"}, {"day 2", "same"}}));
    EXPECT_EQ(Entries(book), (std::vector<Entry>{{"day 1", "same", qkFreeEntry}}));
}

TEST_F(Journal, knownEntriesKeepTheirFilingAndNotesAndVanishedOnesGo) {
    GQuestRec* group = Add(book, qkGroup, "G");
    GQuestRec* quest = Add(book, qkQuest, "Q");
    quest->AssignTo(group);
    GQuestRec* kept = Add(book, qkFreeEntry, "kept");
    kept->AssignTo(quest);
    kept->Note = "my note";
    kept->Date = "old date";
    GQuestRec* gone = Add(book, qkFreeEntry, "gone");
    gone->AssignTo(quest);
    Add(book, qkFreeEntry, "gone too");

    Read(JournalOf({{"new date", "kept"}, {"d", "fresh"}}));
    EXPECT_EQ(Entries(book), (std::vector<Entry>{{"old date", "kept", qkFiledEntry},
                                                 {"d", "fresh", qkFreeEntry}}));
    EXPECT_EQ(kept->Note, "my note");
    EXPECT_EQ(kept->OwnerId, quest->Id);
    EXPECT_TRUE(kept->Seen);
    EXPECT_EQ(book.First->Next, group);
    EXPECT_EQ(group->Next, quest);
    EXPECT_EQ(asked, std::vector<std::string>{LosingWork(1)}); // "gone" was filed
}

// Entries that vanished from the journal: filed ones and noted ones are the player's work.
class VanishedWork : public Journal, public testing::WithParamInterface<bool> {};

TEST_P(VanishedWork, goesOnlyWhenThePlayerAgrees) {
    const bool yes = GetParam();
    answer = yes ? mrYes : mrNo;
    GQuestRec* group = Add(book, qkGroup, "G");
    GQuestRec* quest = Add(book, qkQuest, "Q");
    quest->AssignTo(group);
    Add(book, qkFreeEntry, "filed")->AssignTo(quest);
    Add(book, qkFreeEntry, "noted")->Note = "a note";
    GQuestRec* both = Add(book, qkFreeEntry, "filed and noted");
    both->AssignTo(quest);
    both->Note = "another";
    Add(book, qkFreeEntry, "plain");
    GQuestRec* stays = Add(book, qkFreeEntry, "stays");
    stays->Note = "still in the journal";

    Read(JournalOf({{"d", "stays"}, {"d", "fresh"}}));
    EXPECT_EQ(asked, std::vector<std::string>{LosingWork(3)});
    if (yes) {
        EXPECT_EQ(Entries(book),
                  (std::vector<Entry>{{"", "stays", qkFreeEntry}, {"d", "fresh", qkFreeEntry}}));
    } else {
        EXPECT_EQ(Entries(book), (std::vector<Entry>{{"", "filed", qkFiledEntry},
                                                     {"", "noted", qkFreeEntry},
                                                     {"", "filed and noted", qkFiledEntry},
                                                     {"", "stays", qkFreeEntry},
                                                     {"d", "fresh", qkFreeEntry}}));
        EXPECT_EQ(both->OwnerId, quest->Id);
        EXPECT_EQ(both->Note, "another");
        EXPECT_FALSE(both->Seen); // still not in the journal
    }
    EXPECT_EQ(stays->Note, "still in the journal");
}

INSTANTIATE_TEST_SUITE_P(Answers, VanishedWork, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& answered) {
                             return answered.param ? "answeredYes" : "answeredNo";
                         });

TEST_F(Journal, noQuestionWhenOnlyPlainFreeEntriesGo) {
    GQuestRec* group = Add(book, qkGroup, "G");
    GQuestRec* quest = Add(book, qkQuest, "Q");
    quest->AssignTo(group);
    GQuestRec* filed = Add(book, qkFreeEntry, "filed");
    filed->AssignTo(quest);
    filed->Note = "kept by the journal";
    Add(book, qkFreeEntry, "plain");
    Read(JournalOf({{"d", "filed"}}));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(Entries(book), (std::vector<Entry>{{"", "filed", qkFiledEntry}}));
}

TEST_F(Journal, entryNamedLikeAQuestIsStillAnEntry) {
    // A quest often takes its name from the entry it starts with.
    Add(book, qkGroup, "G");
    Add(book, qkQuest, "ring");
    GQuestRec* entry = Add(book, qkFreeEntry, "ring");
    entry->Note = "found it";
    Read(JournalOf({{"d", "ring"}, {"d", "G"}}));
    EXPECT_EQ(Entries(book), (std::vector<Entry>{{"", "ring", qkFreeEntry}, {"d", "G", 1}}));
    EXPECT_EQ(entry->Note, "found it");
}

// The date line loses the first of each marker, not the last, and its text keeps the markup
// that is not one of the three marks.
TEST_F(Journal, dateLineLosesTheFirstOfEachMarker) {
    const std::string open = "<FONT COLOR=\"9F0000\">";
    const std::string close = "</FONT><BR>";
    Read(JournalOf({{"a" + open + "b" + close + "c", "<B>text</B> @#"}}));
    EXPECT_EQ(Entries(book),
              (std::vector<Entry>{{"a" + open + "bc" + close, "<B>text</B> ", qkFreeEntry}}));
}

TEST_F(Journal, entryWhoseTextIsOnlyMarkupIsNotTaken) {
    Read(JournalOf({{"d", "@#\x7F"}, {"d2", "real"}}));
    EXPECT_EQ(Entries(book), (std::vector<Entry>{{"d2", "real", qkFreeEntry}}));
}

// A re-read that fails changes nothing, not even the marks: there is no step to take back.
TEST_F(Journal, missingFileRaisesTheErrorAndChangesNothing) {
    Add(book, qkGroup, "G");
    GQuestRec* entry = Add(book, qkFreeEntry, "e");
    entry->Seen = true;
    const std::string missing = dir.File("NONE.HTM");
    try {
        book.ReadJournal(missing);
        FAIL() << "no exception";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + missing);
    }
    EXPECT_TRUE(entry->Seen);
    EXPECT_FALSE(book.First->Next->Seen);
    EXPECT_FALSE(book.First->Seen);
    EXPECT_EQ(Entries(book).size(), 1u);
    EXPECT_TRUE(asked.empty());
}

// The game writing its journal while we read it, as a hook run between the read and the
// check after it.
struct ChangeCase {
    const char* name;
    std::function<void(const std::string& journal)> change;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class ChangedWhileRead : public Journal, public testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangedWhileRead, isNotTaken) {
    GQuestRec* entry = Add(book, qkFreeEntry, "e");
    WriteBytes(journal, JournalOf({{"d", "new"}}));
    SetTextFileReadHook([this] { GetParam().change(journal); });
    EXPECT_THROW(book.ReadJournal(journal), EFOpenError);
    EXPECT_EQ(Entries(book), (std::vector<Entry>{{"", "e", qkFreeEntry}}));
    EXPECT_FALSE(entry->Seen);
}

// A disk that fails part-way through the journal: what was read is not taken.
TEST_F(Journal, readErrorPartWayIsNotTaken) {
    GQuestRec* entry = Add(book, qkFreeEntry, "e");
    const std::string bytes = JournalOf({{"d", "first"}, {"d", "second"}, {"d", "third"}});
    WriteBytes(journal, bytes);
    SetReadFunction(ReadFailingAfter(bytes.size() / 2));
    EXPECT_THROW(book.ReadJournal(journal), EFOpenError);
    SetReadFunction(::read);
    EXPECT_EQ(Entries(book), (std::vector<Entry>{{"", "e", qkFreeEntry}}));
    EXPECT_FALSE(entry->Seen);
}

TEST_F(Journal, readsInterruptedBySignalsAreTriedAgain) {
    WriteBytes(journal, JournalOf({{"d", "first"}, {"d", "second"}}));
    SetReadFunction(ReadInterruptedEveryOtherTime());
    book.ReadJournal(journal);
    SetReadFunction(::read);
    EXPECT_EQ(Entries(book),
              (std::vector<Entry>{{"d", "first", qkFreeEntry}, {"d", "second", qkFreeEntry}}));
}

// Rewrites the file in place with other bytes of the same size, and moves its modification
// time on by the seconds given, and its nanoseconds within their second by those given.
void RewriteAtTheSameSize(const std::string& journal, long seconds, long nanoseconds) {
    struct stat st {};
    ASSERT_EQ(::stat(journal.c_str(), &st), 0);
    const std::string now = JournalOf({{"d", "old"}});
    ASSERT_EQ(now.size(), static_cast<std::size_t>(st.st_size));
    WriteBytes(journal, now);
    const timespec times[2] = {
        st.st_atim, {st.st_mtim.tv_sec + seconds, (st.st_mtim.tv_nsec + nanoseconds) % 1000000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, journal.c_str(), times, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChangedWhileRead,
    testing::Values(
        ChangeCase{"grows",
                   [](const std::string& journal) {
                       WriteBytes(journal, JournalOf({{"d", "new"}, {"d", "newer"}}));
                   }},
        // A second later: seen even where the clock takes coarse steps.
        ChangeCase{"sameSizeNewModificationTime",
                   [](const std::string& journal) { RewriteAtTheSameSize(journal, 1, 0); }},
        // The game writing just after the file was opened, within the same second: only the
        // nanoseconds tell.
        ChangeCase{"sameSizeWithinTheSameSecond",
                   [](const std::string& journal) { RewriteAtTheSameSize(journal, 0, 1); }}),
    [](const testing::TestParamInfo<ChangeCase>& row) { return std::string(row.param.name); });

// A re-read over a book that already holds entries: every third vanishes (every sixth of
// them with a note, so the player is asked), the others are found again, one new comes. The
// sizes sit on the read-ahead's strides, where an index one past the end would be taken.
class ReadOverEntries : public Journal, public testing::WithParamInterface<int> {};

TEST_P(ReadOverEntries, keepsWhatTheJournalHoldsInChainOrder) {
    const int count = GetParam();
    std::vector<std::pair<std::string, std::string>> journalEntries;
    std::vector<Entry> expected;
    int noted = 0;
    for (int i = 0; i < count; ++i) {
        const std::string text = "entry " + std::to_string(i);
        GQuestRec* rec = Add(book, qkFreeEntry, text);
        if (i % 3 == 0) {
            if (i % 6 == 0) {
                rec->Note = "note";
                ++noted;
            }
            continue;
        }
        journalEntries.push_back({"d" + std::to_string(i), text});
        expected.push_back({"", text, qkFreeEntry});
    }
    journalEntries.push_back({"today", "fresh"});
    expected.push_back({"today", "fresh", qkFreeEntry});

    Read(JournalOf(journalEntries));
    EXPECT_EQ(Entries(book), expected);
    EXPECT_EQ(asked, std::vector<std::string>{LosingWork(noted)});
    for (const GQuestRec* r = book.First; r != nullptr; r = r->Next) {
        EXPECT_TRUE(r->Seen) << r->Text;
        if (r->Next != nullptr) {
            EXPECT_EQ(r->Next->Prev, r);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReadOverEntries, testing::Values(8, 16, 64),
                         [](const testing::TestParamInfo<int>& row) {
                             return "entries" + std::to_string(row.param);
                         });

// An old data file may hold two entries with one text; the journal, read in chain order,
// finds the first of them each time, also right after the record before the second.
TEST_F(Journal, repeatedTextsInTheBookFindTheFirstOfThemInChainOrder) {
    Add(book, qkQuest, "c");
    GQuestRec* firstA = Add(book, qkFreeEntry, "a");
    GQuestRec* firstB = Add(book, qkFreeEntry, "b");
    Add(book, qkFreeEntry, "a")->Note = "shadowed";
    Add(book, qkFreeEntry, "c");
    Add(book, qkFreeEntry, "b");
    answer = mrNo;

    Read(JournalOf({{"1", "a"}, {"2", "b"}, {"3", "a"}, {"4", "c"}, {"5", "b"}, {"6", "d"}}));
    EXPECT_EQ(Entries(book), (std::vector<Entry>{{"", "a", qkFreeEntry},
                                                 {"", "b", qkFreeEntry},
                                                 {"", "a", qkFreeEntry},
                                                 {"", "c", qkFreeEntry},
                                                 {"6", "d", qkFreeEntry}}));
    EXPECT_EQ(asked, std::vector<std::string>{LosingWork(1)});
    EXPECT_TRUE(firstA->Seen);
    EXPECT_TRUE(firstB->Seen);
    EXPECT_FALSE(firstB->Next->Seen) << "the second \"a\" was taken for the first";
}

// A journal out of the book's order: its first entry lies deep in the chain, a new text
// comes before entries it names again, and a later copy of a text stays shadowed by the
// first one however the journal reaches them.
TEST_F(Journal, journalOutOfChainOrderFindsEachFirstEntryAndAddsTheNewAtTheEnd) {
    Add(book, qkQuest, "q");
    GQuestRec* e1 = Add(book, qkFreeEntry, "e1");
    GQuestRec* e2 = Add(book, qkFreeEntry, "e2");
    GQuestRec* e3 = Add(book, qkFreeEntry, "e3");
    e3->Note = "kept";
    Add(book, qkFreeEntry, "e4");
    Add(book, qkFreeEntry, "e2"); // shadowed by the first "e2"
    Add(book, qkFreeEntry, "e5");
    const std::uint32_t lastId = book.LastId;
    answer = mrNo;

    Read(JournalOf({{"1", "e4"},
                    {"n1", "new1"},
                    {"2", "e1"},
                    {"3", "e2"},
                    {"4", "e5"},
                    {"5", "e2"},
                    {"n2", "new2"}}));
    EXPECT_EQ(Entries(book), (std::vector<Entry>{{"", "e1", qkFreeEntry},
                                                 {"", "e2", qkFreeEntry},
                                                 {"", "e3", qkFreeEntry},
                                                 {"", "e4", qkFreeEntry},
                                                 {"", "e5", qkFreeEntry},
                                                 {"n1", "new1", qkFreeEntry},
                                                 {"n2", "new2", qkFreeEntry}}));
    EXPECT_EQ(asked, std::vector<std::string>{LosingWork(1)});
    EXPECT_TRUE(e1->Seen);
    EXPECT_TRUE(e2->Seen);
    EXPECT_FALSE(e3->Seen);
    EXPECT_EQ(e2->Next, e3) << "the shadowed \"e2\" was taken and kept";
    const GQuestRec* new1 = e3->Next->Next->Next;
    EXPECT_EQ(new1->Id, lastId + 1);
    EXPECT_EQ(new1->Next->Id, lastId + 2);
}

TEST_F(Journal, emptyFileRemovesEveryEntryButKeepsGroupsAndQuests) {
    Add(book, qkGroup, "G");
    Add(book, qkQuest, "Q");
    Add(book, qkFreeEntry, "e1");
    Add(book, qkFiledEntry, "e2");
    Read("");
    EXPECT_TRUE(Entries(book).empty());
    ASSERT_NE(book.First->Next, nullptr);
    EXPECT_EQ(book.First->Next->Next->Text, "Q");
    EXPECT_EQ(book.First->Next->Next->Next, nullptr);
}

TEST_F(Journal, cyrillicJournalImportsEveryByteWithTopicMarksRemoved) {
    Read(Fixture("journal-cp1251.htm"));
    const std::vector<Entry> entries = Entries(book);
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries[0].date, Cp1251("3 Первоцвета, день 1"));
    EXPECT_EQ(entries[0].text,
              Cp1251("Я сошёл с корабля в порту Сейрана и получил бумаги у писаря таможни."));
    EXPECT_EQ(entries[3].text, Cp1251("Хозяйка таверны «Серая цапля» просила разыскать её "
                                      "пропавшее серебряное кольцо."));
    EXPECT_EQ(entries[9].text,
              Cp1251("Хозяйка таверны просила разыскать её пропавшее серебряное кольцо."));
}

// The marks at every place of the bytes the text is worked through in, alone, side by side
// and last, each removed and nothing else; a Cyrillic byte beside a mark stays.
TEST_F(Journal, marksAtEveryPlaceOfATextAreRemovedAndNothingElse) {
    std::vector<std::pair<std::string, std::string>> journalEntries;
    std::vector<Entry> expected;
    for (const std::string mark : {"@", "#", "\x7F", "@#", "#\x7F@", "@@@@@@@@@"}) {
        for (std::size_t at = 0; at <= 33; ++at) {
            for (const std::string after : {"",
                                            "\xC0"
                                            "bc",
                                            "defghijklmnopq"}) {
                // Each text its own once cleaned, so that every one makes an entry.
                const std::string date = std::to_string(journalEntries.size());
                const std::string head = std::string(at, 'x') + date;
                journalEntries.push_back({date, mark + head + mark + after + mark});
                expected.push_back({date, head + after, qkFreeEntry});
            }
        }
    }
    Read(JournalOf(journalEntries));
    EXPECT_EQ(Entries(book), expected);
}

TEST_F(Journal, anyBytesAtAllAreReadWithoutHarm) {
    std::string binary(4096, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i) {
        binary[i] = static_cast<char>((i * 7919) % 251 + 1);
    }
    for (const std::string& bytes : {binary, std::string(1000, '\0'), std::string(1000, '\r'),
                                     std::string(100000, 'x'), std::string("\n\r\n\r\r\n")}) {
        Read(bytes);
        for (const GQuestRec* r = book.First; r->Next != nullptr; r = r->Next) {
            ASSERT_EQ(r->Next->Prev, r);
        }
    }
}

} // namespace
