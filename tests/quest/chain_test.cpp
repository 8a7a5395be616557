/*
 * Exercises the linked chain behind a GQuestLst: placing, moving, unlinking, filing and finding
 * records, and handing out Ids. The chain tests grow a book through Add and compare the texts
 * Chain returns with an expected order, so one comparison covers the order and the back links
 * together. Tests of AssignTo, Release and the text constructor mostly use records on the stack
 * that are in no chain, because what they check is the record's own fields. Tests share no state,
 * as each builds its own book or records.
 */
#include "quest/quest_lst.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Makes a record, takes an Id for it and places it, the way the commands do.
GQuestRec* Add(GQuestLst& book, RecordKind kind, const std::string& text) {
    // The chain takes the raw pointer. Tests here delete a record by hand after they have unlinked
    // it, and leave linked ones to the book.
    auto* rec = new GQuestRec("", text, kind);
    // The counter is raised before it is used, so LastId is the Id given last and not the next
    // free one: from 0x1F000000 the first record gets 0x1F000001.
    ++book.LastId;
    rec->InsertNew(book.First, book.LastId);
    return rec;
}

// The texts of the chain from the head on, checking on the way that the links agree.
std::vector<std::string> Chain(const GQuestLst& book) {
    std::vector<std::string> texts;
    // Starting from null also demands that the head has no predecessor.
    const GQuestRec* prev = nullptr;
    for (const GQuestRec* r = book.First; r != nullptr; prev = r, r = r->Next) {
        EXPECT_EQ(r->Prev, prev) << "links disagree at " << r->Text;
        // The head's links are checked like the others, but its text is left out, so a book with
        // nothing but its head gives an empty vector.
        if (r != book.First) {
            texts.emplace_back(r->Text);
        }
    }
    return texts;
}

using Texts = std::vector<std::string>;

TEST(Book, newBookHoldsOnlyItsHeadAndFirstIdIsOneAboveTheCounter) {
    GQuestLst book;
    EXPECT_EQ(book.First->Kind, qkHead);
    EXPECT_EQ(book.First->Id, 0u);
    EXPECT_EQ(book.First->Next, nullptr);
    EXPECT_EQ(book.LastId, 0x1F000000u);
    EXPECT_EQ(Add(book, qkGroup, "G")->Id, 0x1F000001u);
}

// Records share blocks of memory: made and freed in any order, over many blocks, each keeps
// its own fields.
TEST(Book, recordsMadeAndFreedInAnyOrderKeepTheirFields) {
    GQuestLst book;
    // A fixed seed repeats the same shuffles on every run, so a failure can be reproduced.
    std::mt19937 random(1251);
    std::vector<GQuestRec*> live;
    // Half of the live records go in each round: 3000 become 1500, 4500 become 2250 and 5250
    // become 2625, which is the chain length expected at the end.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 3000; ++i) {
            // The argument is built before Add raises the counter, so LastId + 1 is the very Id
            // this record is about to get. The check below relies on text and Id agreeing.
            live.push_back(Add(book, qkFreeEntry, std::to_string(book.LastId + 1)));
        }
        std::shuffle(live.begin(), live.end(), random);
        for (std::size_t i = live.size() / 2; i < live.size(); ++i) {
            // Unlinking comes before the delete, or the neighbours would keep pointers to freed
            // memory.
            live[i]->Unlink();
            delete live[i];
        }
        // Drops the pointers just freed. The survivors are shuffled together with the next 3000,
        // so old and new records are freed side by side.
        live.resize(live.size() / 2);
        for (const GQuestRec* rec : live) {
            ASSERT_EQ(rec->Text, std::to_string(rec->Id));
            ASSERT_EQ(rec->Kind, qkFreeEntry);
        }
    }
    EXPECT_EQ(Chain(book).size(), live.size());
}

// The chain holds groups, then quests, then entries. Free and filed entries share one run, so the
// filed E2 comes after the free E1, while G2, added after both Q1 and E1, still lands behind G1.
TEST(Placement, eachKindJoinsTheEndOfItsRun) {
    GQuestLst book;
    Add(book, qkGroup, "G1");
    Add(book, qkQuest, "Q1");
    Add(book, qkFreeEntry, "E1");
    Add(book, qkGroup, "G2");
    Add(book, qkQuest, "Q2");
    Add(book, qkFiledEntry, "E2");
    EXPECT_EQ(Chain(book), (Texts{"G1", "G2", "Q1", "Q2", "E1", "E2"}));
}

// Covers runs that are still empty: Q goes straight behind the head, and G must then be put
// between the two.
TEST(Placement, questIntoHeadOnlyBookThenGroupBeforeIt) {
    GQuestLst book;
    Add(book, qkQuest, "Q");
    Add(book, qkGroup, "G");
    EXPECT_EQ(Chain(book), (Texts{"G", "Q"}));
}

// From the head the place lies ahead, but from E1 the end of the groups lies behind, so the search
// has to work in both directions.
TEST(Placement, startAnywhereInTheChainFindsTheSamePlace) {
    GQuestLst book;
    Add(book, qkGroup, "G1");
    GQuestRec* q1 = Add(book, qkQuest, "Q1");
    GQuestRec* e1 = Add(book, qkFreeEntry, "E1");
    for (GQuestRec* start : {book.First, q1, e1}) {
        auto* g = new GQuestRec("", "G+", qkGroup);
        g->InsertLoaded(start);
        EXPECT_EQ(g->Prev->Text, "G1");
        // Each probe is taken out again so that the next one meets the same three records.
        g->Unlink();
        delete g;
        auto* q = new GQuestRec("", "Q+", qkQuest);
        q->InsertLoaded(start);
        EXPECT_EQ(q->Prev, q1);
        q->Unlink();
        delete q;
    }
    EXPECT_EQ(Chain(book), (Texts{"G1", "Q1", "E1"}));
}

TEST(Placement, headAndUnknownKindsAreNotPlacedButGetTheirId) {
    GQuestLst book;
    for (auto kind : {qkHead, static_cast<RecordKind>(5), static_cast<RecordKind>(-1)}) {
        // A record on the stack is fine here because it must not be linked. If it were, the book
        // would be left pointing at a dead object.
        GQuestRec rec("", "X", kind);
        rec.InsertNew(book.First, 77);
        EXPECT_EQ(rec.Id, 77u);
        EXPECT_EQ(rec.Prev, nullptr);
        EXPECT_EQ(book.First->Next, nullptr);
    }
}

// The target has no successor, so g1 must end with a null Next. The back links are compared inside
// Chain.
TEST(MoveAfter, ontoLastRecordMakesItLastWithLinksBothWays) {
    GQuestLst book;
    GQuestRec* g1 = Add(book, qkGroup, "G1");
    Add(book, qkGroup, "G2");
    GQuestRec* g3 = Add(book, qkGroup, "G3");
    g1->MoveAfter(g3);
    EXPECT_EQ(Chain(book), (Texts{"G2", "G3", "G1"}));
    EXPECT_EQ(g1->Next, nullptr);
}

TEST(MoveAfter, betweenKindsChangesNothing) {
    GQuestLst book;
    GQuestRec* g = Add(book, qkGroup, "G");
    GQuestRec* q = Add(book, qkQuest, "Q");
    q->MoveAfter(g);
    // This call carries the weight: q already stood right behind g, so the first move would leave
    // the order alone even if it were done, while this one would give Q, G.
    g->MoveAfter(q);
    EXPECT_EQ(Chain(book), (Texts{"G", "Q"}));
}

TEST(Unlink, takesARecordOutAndLeavesTheChainWhole) {
    GQuestLst book;
    Add(book, qkGroup, "G");
    GQuestRec* q = Add(book, qkQuest, "Q");
    Add(book, qkFreeEntry, "E");
    q->Unlink();
    EXPECT_EQ(q->Prev, nullptr);
    EXPECT_EQ(q->Next, nullptr);
    EXPECT_EQ(Chain(book), (Texts{"G", "E"}));
    delete q;
}

// One row of the table: a record of one kind assigned to a target of another, with the kind and
// owner it must have afterwards.
struct AssignCase {
    RecordKind kind;
    RecordKind targetKind;
    RecordKind kindAfter;
    std::uint32_t ownerAfter; // 1: target's Id, 2: target's OwnerId, else the value itself
};

const char* KindName(RecordKind kind) {
    switch (kind) {
    case qkHead:
        return "head";
    case qkFreeEntry:
        return "freeEntry";
    case qkGroup:
        return "group";
    case qkQuest:
        return "quest";
    case qkFiledEntry:
        return "filedEntry";
    }
    // Reached for a value that is none of the enumerators. With no default above, a compiler can
    // warn when a new kind lacks its case.
    return "unknownKind";
}

void PrintTo(const AssignCase& c, std::ostream* os) {
    std::string target = KindName(c.targetKind);
    // Raises the first letter, so a quest assigned to a group prints as "questOntoGroup".
    target[0] = static_cast<char>(target[0] - 'a' + 'A');
    *os << KindName(c.kind) << "Onto" << target;
}

class AssignTo : public testing::TestWithParam<AssignCase> {};

TEST_P(AssignTo, followsTheFilingTable) {
    const AssignCase& c = GetParam();
    GQuestRec rec("", "R", c.kind);
    // 5, 100 and 200 all differ, so the resulting OwnerId tells whether it was kept, taken from
    // the target's Id or taken from the target's own owner.
    rec.OwnerId = 5;
    GQuestRec target("", "T", c.targetKind);
    target.Id = 100;
    target.OwnerId = 200;
    rec.AssignTo(&target);
    EXPECT_EQ(rec.Kind, c.kindAfter);
    // 1 and 2 act as codes, so a row cannot expect them as literal owners; 5 stands for itself.
    const std::uint32_t expected = c.ownerAfter == 1   ? 100u
                                   : c.ownerAfter == 2 ? 200u
                                                       : c.ownerAfter;
    EXPECT_EQ(rec.OwnerId, expected);
}

// kKept must equal the OwnerId the test gives the record before the call.
constexpr std::uint32_t kTargetId = 1, kTargetOwner = 2, kKept = 5, kZero = 0;

// A target one level up becomes the owner, and a target of the same level passes on its own owner.
// Otherwise the owner stays. A free entry turns into a filed one in each of its rows, even onto a
// group or the head.
INSTANTIATE_TEST_SUITE_P(
    Table, AssignTo,
    testing::Values(AssignCase{qkFreeEntry, qkQuest, qkFiledEntry, kTargetId},
                    AssignCase{qkFreeEntry, qkFiledEntry, qkFiledEntry, kTargetOwner},
                    AssignCase{qkFreeEntry, qkGroup, qkFiledEntry, kKept},
                    AssignCase{qkFreeEntry, qkHead, qkFiledEntry, kKept},
                    AssignCase{qkFiledEntry, qkQuest, qkFiledEntry, kTargetId},
                    AssignCase{qkFiledEntry, qkFiledEntry, qkFiledEntry, kTargetOwner},
                    AssignCase{qkFiledEntry, qkGroup, qkFiledEntry, kKept},
                    AssignCase{qkQuest, qkGroup, qkQuest, kTargetId},
                    AssignCase{qkQuest, qkQuest, qkQuest, kTargetOwner},
                    AssignCase{qkQuest, qkFiledEntry, qkQuest, kKept},
                    AssignCase{qkGroup, qkGroup, qkGroup, kKept},
                    AssignCase{qkHead, qkQuest, qkHead, kKept}));

TEST(AssignTo, freeEntryNamesNoOwnerWhenTheTargetIsNoQuest) {
    // A free entry's OwnerId is 0, so "stays" means it is still 0 when filed onto a group.
    GQuestRec rec("", "R", qkFreeEntry);
    GQuestRec group("", "G", qkGroup);
    group.Id = 9;
    rec.AssignTo(&group);
    EXPECT_EQ(rec.Kind, qkFiledEntry);
    EXPECT_EQ(rec.OwnerId, kZero);
}

// Assigning changes the owner and not the position: Q1 stays ahead of Q2. Reordering is the work
// of MoveAfter.
TEST(AssignTo, keepsThePlaceInTheChain) {
    GQuestLst book;
    GQuestRec* g = Add(book, qkGroup, "G");
    GQuestRec* q1 = Add(book, qkQuest, "Q1");
    Add(book, qkQuest, "Q2");
    q1->AssignTo(g);
    EXPECT_EQ(q1->OwnerId, g->Id);
    EXPECT_EQ(Chain(book), (Texts{"G", "Q1", "Q2"}));
}

// Release clears the owner of a filed entry. For the other kinds the 7 must survive, since a
// quest's OwnerId names its group.
TEST(Release, turnsOnlyAFiledEntryFree) {
    for (auto kind : {qkQuest, qkFreeEntry, qkGroup}) {
        GQuestRec rec("", "R", kind);
        rec.OwnerId = 7;
        rec.Release();
        EXPECT_EQ(rec.Kind, kind);
        EXPECT_EQ(rec.OwnerId, 7u);
    }
    GQuestRec filed("", "R", qkFiledEntry);
    filed.OwnerId = 7;
    filed.Release();
    EXPECT_EQ(filed.Kind, qkFreeEntry);
    EXPECT_EQ(filed.OwnerId, 0u);
}

struct CleaningCase {
    const char* name;
    std::string date, text;
    std::string cleanDate, cleanText;
};

void PrintTo(const CleaningCase& c, std::ostream* os) {
    *os << c.name;
}

class TextConstructor : public testing::TestWithParam<CleaningCase> {};

TEST_P(TextConstructor, cleansDateAndText) {
    const CleaningCase& c = GetParam();
    const GQuestRec rec(c.date, c.text, qkFreeEntry);
    EXPECT_EQ(rec.Date, c.cleanDate);
    EXPECT_EQ(rec.Text, c.cleanText);
    EXPECT_EQ(rec.Note, "");
    EXPECT_EQ(rec.Id, 0u);
    EXPECT_FALSE(rec.Seen || rec.Done || rec.Expanded);
}

// The two fields follow different rules. The date loses the first opening marker and then the
// first closing one; the text loses every '@', '#' and 0x7F byte. The order matters in
// closingMarkerMadeByRemovingTheOpening: taking out the opening joins "</FONT>" and "<BR>" into a
// closing marker, which then goes too.
INSTANTIATE_TEST_SUITE_P(
    Table, TextConstructor,
    testing::Values(
        CleaningCase{"journalDateLine", "<FONT COLOR=\"9F0000\">12 June</FONT><BR>", "", "12 June",
                     ""},
        CleaningCase{"markersInsideText", "a <FONT COLOR=\"9F0000\">d</FONT><BR> b", "", "a d b",
                     ""},
        CleaningCase{"onlyFirstOfEachMarker",
                     "<FONT COLOR=\"9F0000\"><FONT COLOR=\"9F0000\">d</FONT><BR></FONT><BR>", "",
                     "<FONT COLOR=\"9F0000\">d</FONT><BR>", ""},
        CleaningCase{"firstOfEachMarkerWhereTheLastDiffers",
                     "<FONT COLOR=\"9F0000\">a<FONT COLOR=\"9F0000\">b</FONT><BR>c</FONT><BR>", "",
                     "a<FONT COLOR=\"9F0000\">bc</FONT><BR>", ""},
        CleaningCase{"closingMarkerMadeByRemovingTheOpening", "</FONT><FONT COLOR=\"9F0000\"><BR>",
                     "", "", ""},
        CleaningCase{"markerCaseMatters", "<font color=\"9F0000\">d", "",
                     "<font color=\"9F0000\">d", ""},
        CleaningCase{"noMarkersNoTrimming", "  plain  ", "", "  plain  ", ""},
        CleaningCase{"atHashDelEverywhere", "", "@a#b\x7F@@c##\x7F", "", "abc"},
        CleaningCase{"cyrillicUntouched", "", "\xCA@\xE2\xE5#\xF1\xF2", "", "\xCA\xE2\xE5\xF1\xF2"},
        CleaningCase{"longTextMarksAtEveryPlace", "",
                     "@abcdefg#hijklmnop\x7Fqrstuvw@@@@@@@@xyz0123456789#", "",
                     "abcdefghijklmnopqrstuvwxyz0123456789"},
        CleaningCase{"longTextWithoutMarks", "", "abcdefghijklmnopqrstuvwxyz \xC0\xFF\x7E\x24\x22",
                     "", "abcdefghijklmnopqrstuvwxyz \xC0\xFF\x7E\x24\x22"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Lookups, findTheFirstRecordOfAnyKindFromTheHead) {
    GQuestLst book;
    GQuestRec* quest = Add(book, qkQuest, "Same");
    Add(book, qkFreeEntry, "Same");
    const GQuestRec probe("", "Same", qkFreeEntry);
    // The probe is a free entry yet a quest is found: the text is compared and the kind is
    // ignored.
    EXPECT_EQ(book.FindByText(&probe), quest);
    const GQuestRec empty("", "", qkFreeEntry);
    // The head's text is empty, so an empty text finds the head and not null.
    EXPECT_EQ(book.FindByText(&empty), book.First);
    const GQuestRec none("", "none", qkFreeEntry);
    EXPECT_EQ(book.FindByText(&none), nullptr);

    // The head has Id 0, so looking up an OwnerId of 0, meaning no owner, gives the head and not
    // null.
    EXPECT_EQ(book.FindById(0), book.First);
    EXPECT_EQ(book.FindById(quest->Id), quest);
    EXPECT_EQ(book.FindById(12345), nullptr);
    EXPECT_EQ(book.NodeOfId(12345), nullptr);
    quest->Node = reinterpret_cast<TTreeNode*>(quest); // any address stands for a node here
    EXPECT_EQ(book.NodeOfId(quest->Id), reinterpret_cast<TTreeNode*>(quest));
}

} // namespace

namespace {

TEST(TakeId, raisesTheCounterAndRenumbersWhenNoIdIsLeft) {
    GQuestLst book;
    EXPECT_EQ(book.TakeId(), 0x1F000001u);
    // A damaged file stored the highest Id there is.
    auto* group = new GQuestRec("", "G", qkGroup);
    group->InsertLoaded(book.First);
    group->Id = 0xFFFFFFFF;
    auto* quest = new GQuestRec("", "Q", qkQuest);
    quest->InsertLoaded(book.First);
    quest->Id = 0x1F000001;
    quest->OwnerId = 0xFFFFFFFF;
    auto* orphan = new GQuestRec("", "E", qkFiledEntry);
    orphan->InsertLoaded(book.First);
    orphan->Id = 7;
    orphan->OwnerId = 12345;
    // With the counter at its highest value the next increment would wrap to 0, the head's Id, so
    // TakeId has to renumber first.
    book.LastId = 0xFFFFFFFF;

    // Renumbering starts over from 0x1F000000 in chain order: group 1, quest 2, orphan 3, which
    // leaves 4 for the caller.
    EXPECT_EQ(book.TakeId(), 0x1F000004u);
    EXPECT_EQ(group->Id, 0x1F000001u);
    EXPECT_EQ(quest->Id, 0x1F000002u);
    // Owners must be matched against the old Ids. 0x1F000001 was the quest's Id before and is the
    // group's now, so a lookup among half-renumbered records could hit the wrong one.
    EXPECT_EQ(quest->OwnerId, group->Id);
    EXPECT_EQ(orphan->Id, 0x1F000003u);
    EXPECT_EQ(orphan->OwnerId, 0u); // its quest was never there
    EXPECT_EQ(book.First->Id, 0u);
}

} // namespace
