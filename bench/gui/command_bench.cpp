// Every command of the main window, clicked on its real button with both views showing
// everything ("Все квесты", "Все"), each timed with the events it leaves. Whatever a command
// adds is taken away again outside the timing, so every iteration meets the same book.

#include "sample_window.h"

#include "app/view_fillers.h"
#include "core/cp1251.h"
#include "forms/buttons.h"
#include "forms/list_box.h"
#include "forms/tree_view.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QTreeWidget>

#include <array>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace {

constexpr const char* kNewName = "Замер";

// The steps of a command report by string: empty when all went well, else what went wrong. The
// condition passed in is therefore the one that must hold, and the text describes its failure.
std::string Fault(bool holds, const char* what) {
    return holds ? std::string() : std::string(what);
}

// The window with both filters at "all", as a user with a long journal looks at it.
class CommandWindow : public SampleWindow {
public:
    // The base class is built first, so the book is already loaded when before_ counts it, and the
    // count is taken before a button is pressed. What Press returns is not looked at here; the
    // state of the two buttons decides instead, and a benchmark cannot start with a filter that
    // hides records.
    explicit CommandWindow(const benchmark::State& state)
        : SampleWindow(static_cast<std::size_t>(state.range(0))), before_(CensusOf(Book())) {
        Press(Form().Button13, "Button13");
        Press(Form().Button33, "Button33");
        if (!Form().Button13->Down() || !Form().Button33->Down()) {
            throw std::runtime_error("the filter buttons do not press");
        }
    }
    // The book as it was loaded.
    const Census& Before() const { return before_; }

private:
    Census before_;
};

// Presses the button with the edit dialog answered at once.
std::string PressAnswering(TControl* button, const char* name, const std::string& textUtf8,
                           const std::string& noteUtf8) {
    // The answer stays in force until this function returns, and so for the whole of the press. A
    // press that fails keeps its own fault text; one that succeeds without bringing up the dialog
    // is a fault as well, since the command would then have been timed without its edit.
    const DialogAnswer answer(textUtf8, noteUtf8);
    std::string fault = Press(button, name);
    if (fault.empty() && !answer.Answered()) {
        fault = std::string("the edit dialog did not come up for ") + name;
    }
    return fault;
}

// Null when nothing is selected, so callers test the result before they read a field of it.
const GQuestRec* TreeRecord(const TMainFrom& form) {
    const TTreeNode* node = form.TreeView14->Selected();
    return node != nullptr ? RecordOf(node) : nullptr;
}

// SkipWithError marks the run as failed but does not leave the benchmark function, so the caller
// has to return by itself when this is true. It must do so before the steps are set up, as they
// read the records without testing them again.
bool Missing(benchmark::State& state, std::initializer_list<const GQuestRec*> records) {
    for (const GQuestRec* rec : records) {
        if (rec == nullptr) {
            state.SkipWithError("the sample book lacks a record the command needs");
            return true;
        }
    }
    return false;
}

// The number chooses the button and, cast to ListFilter, what the check expects, so the order of
// the buttons has to follow the values of that enumeration.
void BM_QuestFilter(benchmark::State& state, int filter) {
    const CommandWindow window(state);
    TMainFrom& form = window.Form();
    const GQuestLst& book = window.Book();
    const std::array<TControl*, 3> buttons = {form.Button11, form.Button12, form.Button13};
    // Shown under "Текущие" and "Все квесты", so that the remembered selection is kept by
    // some changes and lost by others.
    const GQuestRec* entry = MiddleRecord(book, [&book](const GQuestRec& rec) {
        const GQuestRec* quest = book.FindById(rec.OwnerId);
        return rec.Kind == qkFiledEntry && quest != nullptr && !quest->Done;
    });
    if (Missing(state, {entry})) {
        return;
    }
    const auto index = static_cast<std::size_t>(filter);
    // The steps capture by reference and share the locals of the benchmark. That holds because
    // TimeCommand is called from this same function, while those locals are still alive.
    CommandSteps steps;
    steps.setup = [&] {
        // Pressing the next button round makes the timed press a real change of filter: for filter
        // 2 it is (2 + 1) % 3 = 0, Button11. Where that filter gives the entry no node there is
        // nothing to select, and this is not a fault.
        std::string fault = Press(buttons[(index + 1) % 3], "another quest filter");
        if (fault.empty() && entry->Node != nullptr) {
            fault = Fault(SelectInTree(form, entry), "cannot select the filed entry");
        }
        return fault;
    };
    steps.command = [&] { return Press(buttons[index], "the quest filter"); };
    steps.check = [&] {
        return Fault(TreeNodeCount(*form.TreeView14) ==
                         ExpectedTreeNodes(book, static_cast<ListFilter>(filter)),
                     "the tree does not show what the filter shows");
    };
    TimeCommand(state, window, steps);
}

// Works as the quest filters do: the number chooses both the button and the expected ListFilter,
// and the setup presses the next button round, so that filter 0 is reached from filter 1.
void BM_EntryFilter(benchmark::State& state, int filter) {
    const CommandWindow window(state);
    TMainFrom& form = window.Form();
    const GQuestLst& book = window.Book();
    const std::array<TControl*, 3> buttons = {form.Button31, form.Button32, form.Button33};
    const auto index = static_cast<std::size_t>(filter);
    CommandSteps steps;
    steps.setup = [&] { return Press(buttons[(index + 1) % 3], "another entry filter"); };
    steps.command = [&] { return Press(buttons[index], "the entry filter"); };
    steps.check = [&] {
        const auto count = static_cast<std::size_t>(form.ListBox34->Count());
        // An empty list has no first item to select, so the index is looked at only when something
        // is listed.
        return Fault(count == ExpectedListItems(book, static_cast<ListFilter>(filter)) &&
                         (count == 0 || form.ListBox34->ItemIndex() == 0),
                     "the list does not show what the filter shows, its first item selected");
    };
    TimeCommand(state, window, steps);
}

void BM_NewGroup(benchmark::State& state) {
    const CommandWindow window(state);
    TMainFrom& form = window.Form();
    const GQuestLst& book = window.Book();
    CommandSteps steps;
    steps.command = [&] { return PressAnswering(form.Button21, "Button21", kNewName, ""); };
    steps.check = [&] {
        const GQuestRec* made = TreeRecord(form);
        return Fault(made != nullptr && made->Kind == qkGroup && made->Text == Cp1251(kNewName) &&
                         CensusOf(book).groups == window.Before().groups + 1,
                     "no new group selected");
    };
    // Nothing is selected here: Button27 meets the new group because the command left it selected,
    // which the check demands. The number of groups has to return to that of the loaded book, or
    // the check of the next iteration, which expects exactly one more, would fail.
    steps.teardown = [&] {
        std::string fault = Press(form.Button27, "Button27");
        return fault.empty() ? Fault(CensusOf(book).groups == window.Before().groups,
                                     "the new group was not deleted")
                             : fault;
    };
    TimeCommand(state, window, steps);
}

void BM_NewQuest(benchmark::State& state) {
    const CommandWindow window(state);
    TMainFrom& form = window.Form();
    const GQuestLst& book = window.Book();
    const GQuestRec* group = MiddleOfKind(book, qkGroup);
    if (Missing(state, {group})) {
        return;
    }
    CommandSteps steps;
    // The group is selected anew each time, because the command moves the selection to the quest
    // it makes and the teardown then deletes that quest.
    steps.setup = [&] { return Fault(SelectInTree(form, group), "cannot select the group"); };
    steps.command = [&] { return PressAnswering(form.Button22, "Button22", kNewName, ""); };
    steps.check = [&] {
        const GQuestRec* made = TreeRecord(form);
        return Fault(made != nullptr && made->Kind == qkQuest && made->OwnerId == group->Id &&
                         made->Text == Cp1251(kNewName),
                     "no new quest selected in its group");
    };
    steps.teardown = [&] {
        std::string fault = Press(form.Button27, "Button27");
        return fault.empty() ? Fault(CensusOf(book).quests == window.Before().quests,
                                     "the new quest was not deleted")
                             : fault;
    };
    TimeCommand(state, window, steps);
}

// Selects the quest in the tree and the free entry in the list, which enables "< Добавить".
std::string SelectForFiling(TMainFrom& form, const GQuestRec* quest, const GQuestRec* entry) {
    // The list is not touched when the quest cannot be selected; either failure gives the same
    // fault.
    if (!SelectInTree(form, quest) || !SelectInList(form, entry)) {
        return "cannot select the quest and the entry";
    }
    return {};
}

void BM_FileEntry(benchmark::State& state) {
    const CommandWindow window(state);
    TMainFrom& form = window.Form();
    const GQuestRec* quest = CurrentQuest(window.Book());
    GQuestRec* entry = MiddleOfKind(window.Book(), qkFreeEntry);
    if (Missing(state, {quest, entry})) {
        return;
    }
    CommandSteps steps;
    steps.setup = [&] { return SelectForFiling(form, quest, entry); };
    steps.command = [&] { return Press(form.Button24, "Button24"); };
    // The record, its node and the tree's selection are checked together. The selection matters
    // beyond the check, since the teardown presses Button25 without selecting anything and relies
    // on the filed entry being the selected one.
    steps.check = [&] {
        return Fault(entry->Kind == qkFiledEntry && entry->OwnerId == quest->Id &&
                         entry->Node != nullptr && form.TreeView14->Selected() == entry->Node,
                     "the entry is not filed under the quest and selected");
    };
    // Frees the same entry again, so that the next iteration can find it in the list and file it
    // once more.
    steps.teardown = [&] {
        std::string fault = Press(form.Button25, "Button25");
        return fault.empty() ? Fault(entry->Kind == qkFreeEntry, "the entry stayed filed") : fault;
    };
    TimeCommand(state, window, steps);
}

void BM_UnfileEntry(benchmark::State& state) {
    const CommandWindow window(state);
    TMainFrom& form = window.Form();
    const GQuestRec* quest = CurrentQuest(window.Book());
    GQuestRec* entry = MiddleOfKind(window.Book(), qkFreeEntry);
    if (Missing(state, {quest, entry})) {
        return;
    }
    CommandSteps steps;
    // Filing is the untimed half here and taking the entry out the timed one. No teardown is
    // needed, as the command itself leaves the entry free, just as the next setup needs it.
    steps.setup = [&] {
        std::string fault = SelectForFiling(form, quest, entry);
        if (fault.empty()) {
            fault = Press(form.Button24, "Button24");
        }
        return fault;
    };
    steps.command = [&] { return Press(form.Button25, "Button25"); };
    steps.check = [&] {
        return Fault(entry->Kind == qkFreeEntry && form.TreeView14->Selected() == nullptr,
                     "the entry is still filed, or the tree kept a selection");
    };
    TimeCommand(state, window, steps);
}

void BM_QuestStatus(benchmark::State& state) {
    const CommandWindow window(state);
    TMainFrom& form = window.Form();
    GQuestRec* quest = CurrentQuest(window.Book());
    if (Missing(state, {quest})) {
        return;
    }
    // Kept outside the steps, because the setup writes it and the check reads it.
    bool doneBefore = false;
    CommandSteps steps;
    // The status is read afresh each time, since nothing flips it back: a quest that starts with
    // Done false is done after the first iteration and open again after the second. The timing so
    // covers both directions, and as the window shows all quests, the quest can be selected in
    // either state.
    steps.setup = [&] {
        doneBefore = quest->Done;
        return Fault(SelectInTree(form, quest), "cannot select the quest");
    };
    steps.command = [&] { return Press(form.Button26, "Button26"); };
    steps.check = [&] {
        return Fault(quest->Done != doneBefore && form.TreeView14->Selected() == quest->Node,
                     "the quest's status did not flip, or it is not selected");
    };
    TimeCommand(state, window, steps);
}

void BM_DeleteEmptyGroup(benchmark::State& state) {
    const CommandWindow window(state);
    TMainFrom& form = window.Form();
    const GQuestLst& book = window.Book();
    CommandSteps steps;
    // The group to delete is made untimed, and Button21 leaves it selected for Button27. Each
    // iteration thus ends with as many groups as the book was loaded with, and needs no teardown.
    steps.setup = [&] { return PressAnswering(form.Button21, "Button21", kNewName, ""); };
    steps.command = [&] { return Press(form.Button27, "Button27"); };
    steps.check = [&] {
        return Fault(CensusOf(book).groups == window.Before().groups &&
                         form.TreeView14->Selected() == nullptr,
                     "the empty group was not deleted");
    };
    TimeCommand(state, window, steps);
}

// The quest deleted holds as many entries as the sample's quests do on average.
void BM_DeleteQuestWithEntries(benchmark::State& state) {
    const CommandWindow window(state);
    TMainFrom& form = window.Form();
    GQuestLst& book = window.Book();
    const GQuestRec* group = MiddleOfKind(book, qkGroup);
    if (Missing(state, {group})) {
        return;
    }
    // Whole division rounds down: 1700 filed entries over 300 quests would give 5. The sample book
    // must hold at least one quest.
    const std::size_t entries = window.Before().filedEntries / window.Before().quests;
    std::vector<GQuestRec*> filed;
    CommandSteps steps;
    steps.setup = [&] {
        if (!SelectInTree(form, group)) {
            return std::string("cannot select the group");
        }
        std::string fault = PressAnswering(form.Button22, "Button22", kNewName, "");
        if (!fault.empty()) {
            return fault;
        }
        // Button22 has left the new quest selected, so its record is read from the tree.
        GQuestRec* quest = RecordOf(form.TreeView14->Selected());
        // The entries of the last iteration must go first. With the vector still full the loop
        // below would stop at once and file nothing, and the check would pass all the same,
        // because those old entries are free again.
        filed.clear();
        for (GQuestRec* rec = book.First; rec != nullptr && filed.size() < entries;
             rec = rec->Next) {
            if (rec->Kind == qkFreeEntry) {
                rec->AssignTo(quest);
                filed.push_back(rec);
            }
        }
        // The views as the filing commands would have left them.
        FillEntryList(book, form.ListBox34, lfAllEntries);
        form.ListBox34Click(nullptr);
        FillQuestTree(book, form.TreeView14, lfAllQuests);
        return Fault(SelectInTree(form, quest), "cannot select the new quest");
    };
    steps.command = [&] { return Press(form.Button27, "Button27"); };
    steps.check = [&] {
        // Both halves have to hold: the number of quests is back to that of the loaded book, and
        // every entry filed by the setup is free. The second also makes those entries available to
        // the next setup.
        bool freed = CensusOf(book).quests == window.Before().quests;
        for (const GQuestRec* rec : filed) {
            freed = freed && rec->Kind == qkFreeEntry;
        }
        return Fault(freed, "the quest was not deleted, or its entries are still filed");
    };
    TimeCommand(state, window, steps);
    state.counters["entries"] = static_cast<double>(entries);
}

void BM_TreeNote(benchmark::State& state) {
    const CommandWindow window(state);
    TMainFrom& form = window.Form();
    const GQuestRec* quest = CurrentQuest(window.Book());
    if (Missing(state, {quest})) {
        return;
    }
    // The number makes every note a new one: "Примечание 1", then "Примечание 2". With a fixed
    // text the check would pass from the second iteration on even if the command did nothing. The
    // last note stays in the book, so there is no teardown.
    std::size_t edits = 0;
    std::string note;
    CommandSteps steps;
    steps.setup = [&] {
        note = "Примечание " + std::to_string(++edits);
        return Fault(SelectInTree(form, quest), "cannot select the quest");
    };
    steps.command = [&] { return PressAnswering(form.Button10, "Button10", "", note); };
    steps.check = [&] {
        return Fault(quest->Note == Cp1251(note) && form.TreeView14->Selected() == quest->Node,
                     "the quest's note did not change, or it is not selected");
    };
    TimeCommand(state, window, steps);
}

void BM_ListNote(benchmark::State& state) {
    const CommandWindow window(state);
    TMainFrom& form = window.Form();
    const GQuestRec* entry = MiddleOfKind(window.Book(), qkFreeEntry);
    if (Missing(state, {entry})) {
        return;
    }
    // Counts for the same reason as with the note of a quest: each text must differ from the one
    // the entry already holds, or an edit that was lost would go unnoticed.
    std::size_t edits = 0;
    std::string note;
    CommandSteps steps;
    steps.setup = [&] {
        note = "Примечание " + std::to_string(++edits);
        return Fault(SelectInList(form, entry), "cannot select the entry");
    };
    steps.command = [&] { return PressAnswering(form.Button30, "Button30", "", note); };
    steps.check = [&] { return Fault(entry->Note == Cp1251(note), "the note did not change"); };
    TimeCommand(state, window, steps);
}

void BM_Save(benchmark::State& state) {
    const CommandWindow window(state);
    TMainFrom& form = window.Form();
    std::filesystem::file_time_type before;
    CommandSteps steps;
    steps.setup = [&] {
        // Taken before every save, so that each one has to change the file's time itself and
        // cannot pass on the strength of an earlier save.
        before = std::filesystem::last_write_time("TOLVANE.DAT");
        return std::string();
    };
    steps.command = [&] { return Press(form.Button28, "Button28"); };
    steps.check = [&] {
        // The file is read back into a separate book, which leaves the window's own untouched. The
        // loader counts one record more than the census does, hence the 1 added to the total.
        GQuestLst saved;
        saved.LoadData("TOLVANE.DAT");
        return Fault(std::filesystem::last_write_time("TOLVANE.DAT") != before &&
                         !saved.LoadDamaged() &&
                         saved.RecordsLoaded() == CensusOf(window.Book()).Total() + 1,
                     "the data file was not written whole");
    };
    TimeCommand(state, window, steps);
}

// A thousand entries selected in the list (under "Все", from the middle on) filed under one
// quest by "< Добавить": one step, one rebuild of the views; taken back again by undo.
void BM_FileThousandSelected(benchmark::State& state) {
    const CommandWindow window(state);
    TMainFrom& form = window.Form();
    const GQuestRec* quest = CurrentQuest(window.Book());
    if (Missing(state, {quest})) {
        return;
    }
    auto* list = qobject_cast<QListView*>(form.ListBox34->Widget());
    CommandSteps steps;
    steps.setup = [&] {
        if (!SelectInTree(form, quest)) {
            return std::string("cannot select the quest");
        }
        // The first a free entry, which the list's rule for "< Добавить" looks at.
        int first = form.ListBox34->Count() / 2;
        // If no free entry follows the middle, this runs to the end of the list and the test below
        // reports it. That test also wants a thousand rows from here on: in a list of 1900 the
        // search starts at row 950 and would need 1950.
        while (first < form.ListBox34->Count() &&
               static_cast<const GQuestRec*>(form.ListBox34->Object(first))->Kind != qkFreeEntry) {
            ++first;
        }
        if (form.ListBox34->Count() < first + 1000) {
            return std::string("the list holds too few entries");
        }
        QAbstractItemModel* rows = list->model();
        // Both ends of the selection belong to it, so first to first + 999 makes a thousand rows.
        // ClearAndSelect drops what was selected before; otherwise the count checked next could be
        // higher.
        list->selectionModel()->select(
            QItemSelection(rows->index(first, 0), rows->index(first + 999, 0)),
            QItemSelectionModel::ClearAndSelect);
        return Fault(form.SelectedEntries().size() == 1000 && form.Button24->Enabled(),
                     "cannot select a thousand entries");
    };
    steps.command = [&] { return Press(form.Button24, "Button24"); };
    steps.check = [&] {
        // The name of the step carries the number of entries, so finding "(1000)" in the newest
        // step shows that one undo covers them all. The teardown depends on this, as it undoes
        // once.
        const BookStep* step = form.History().NextUndo();
        return Fault(step != nullptr && step->Name().find("(1000)") != std::string::npos,
                     "the thousand entries were not filed as one step");
    };
    steps.teardown = [&] {
        form.UndoCommand(nullptr);
        // A step that can be redone is the sign that the undo took place. The entries are then
        // free again for the next iteration.
        return Fault(form.CanRedo(), "the filing was not taken back");
    };
    TimeCommand(state, window, steps);
}

// The journal the book was read from, unchanged: the everyday re-read.
void BM_ReRead(benchmark::State& state) {
    const CommandWindow window(state);
    TMainFrom& form = window.Form();
    const GQuestLst& book = window.Book();
    CommandSteps steps;
    // There is no setup and no teardown, because the command must leave the book as it found it.
    // Any record added or lost would show in the four counts, which are compared with those of the
    // loaded book and not with those of the previous iteration.
    steps.command = [&] { return Press(form.Button29, "Button29"); };
    steps.check = [&] {
        const Census after = CensusOf(book);
        const Census& before = window.Before();
        return Fault(after.groups == before.groups && after.quests == before.quests &&
                         after.freeEntries == before.freeEntries &&
                         after.filedEntries == before.filedEntries &&
                         static_cast<std::size_t>(form.ListBox34->Count()) ==
                             ExpectedListItems(book, lfAllEntries) &&
                         form.ListBox34->ItemIndex() == 0 && form.TreeView14->Selected() == nullptr,
                     "the re-read of an unchanged journal changed the book or the views");
    };
    TimeCommand(state, window, steps);
}

// A quest dropped onto a quest of another group, in turn onto two such targets: it joins
// the target's group right after the target.
void BM_Drop(benchmark::State& state) {
    const CommandWindow window(state);
    TMainFrom& form = window.Form();
    const GQuestLst& book = window.Book();
    GQuestRec* dragged = CurrentQuest(book);
    if (Missing(state, {dragged})) {
        return;
    }
    // Copied before the first drop, since every drop changes the owner of the dragged quest. The
    // targets are chosen against this value, so that its first group and those of the two targets
    // are three different ones.
    const std::uint32_t home = dragged->OwnerId;
    const GQuestRec* first = MiddleRecord(
        book, [home](const GQuestRec& rec) { return rec.Kind == qkQuest && rec.OwnerId != home; });
    if (Missing(state, {first})) {
        return;
    }
    const GQuestRec* second = MiddleRecord(book, [home, first](const GQuestRec& rec) {
        return rec.Kind == qkQuest && rec.OwnerId != home && rec.OwnerId != first->OwnerId;
    });
    if (Missing(state, {second})) {
        return;
    }
    const GQuestRec* target = second;
    QPoint at;
    CommandSteps steps;
    steps.setup = [&] {
        // As target starts out as second, the first iteration drops onto first, the next onto
        // second, and so on. Each drop therefore moves the quest into another group; with a single
        // target, every drop after the first would find it already in place.
        target = target == first ? second : first;
        if (!SelectInTree(form, dragged) || target->Node == nullptr) {
            return std::string("cannot select the dragged quest, or the target is hidden");
        }
        QTreeWidget* tree = TreeWidgetOf(form);
        QTreeWidgetItem* item = ItemOf(form, target->Node);
        // The row has to be scrolled into view and the events handled before its rectangle is
        // asked for, since the drop point is given in coordinates of the visible part of the tree.
        // Asking the tree which node lies at that point confirms that the drop will meet the
        // target.
        tree->scrollToItem(item);
        QApplication::processEvents();
        at = tree->visualItemRect(item).center();
        return Fault(form.TreeView14->GetNodeAt(at.x(), at.y()) == target->Node,
                     "the target's row is not where the drop falls");
    };
    steps.command = [&] {
        // The handler is called directly, with the tree as both sender and source, so the time is
        // that of the drop alone and not of a mouse drag.
        form.TreeView14EndDrag(form.TreeView14, form.TreeView14, at.x(), at.y());
        return std::string();
    };
    steps.check = [&] {
        // Being in the right group is not enough: the quest must also be the very next record
        // after the target in the book's list.
        return Fault(dragged->OwnerId == target->OwnerId && target->Next == dragged &&
                         form.TreeView14->Selected() == dragged->Node,
                     "the quest did not move after the target, selected");
    };
    TimeCommand(state, window, steps);
}

// Given the setup of both filter benchmarks, 0 is timed coming from 1, 1 from 2, and 2 from 0.
BENCHMARK_CAPTURE(BM_QuestFilter, current, 0)->Apply(CommandSizes);
BENCHMARK_CAPTURE(BM_QuestFilter, completed, 1)->Apply(CommandSizes);
BENCHMARK_CAPTURE(BM_QuestFilter, all, 2)->Apply(CommandSizes);
BENCHMARK_CAPTURE(BM_EntryFilter, free, 0)->Apply(CommandSizes);
BENCHMARK_CAPTURE(BM_EntryFilter, filed, 1)->Apply(CommandSizes);
BENCHMARK_CAPTURE(BM_EntryFilter, all, 2)->Apply(CommandSizes);
BENCHMARK(BM_NewGroup)->Apply(CommandSizes);
BENCHMARK(BM_NewQuest)->Apply(CommandSizes);
BENCHMARK(BM_FileEntry)->Apply(CommandSizes);
BENCHMARK(BM_UnfileEntry)->Apply(CommandSizes);
BENCHMARK(BM_QuestStatus)->Apply(CommandSizes);
BENCHMARK(BM_DeleteEmptyGroup)->Apply(CommandSizes);
BENCHMARK(BM_DeleteQuestWithEntries)->Apply(CommandSizes);
BENCHMARK(BM_TreeNote)->Apply(CommandSizes);
BENCHMARK(BM_ListNote)->Apply(CommandSizes);
BENCHMARK(BM_Save)->Apply(CommandSizes);
BENCHMARK(BM_ReRead)->Apply(CommandSizes);
BENCHMARK(BM_Drop)->Apply(CommandSizes);
BENCHMARK(BM_FileThousandSelected)->Apply(CommandSizes);

} // namespace
