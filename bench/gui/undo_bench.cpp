// Undo and redo of each kind of step, on the real window: the command is given (untimed, but
// timed on its own as command_ms in the same iterations), then Ctrl+Z or Ctrl+Shift+Z is
// timed with the events it leaves. step_kb is what the step holds.

#include "sample_window.h"
#include "stopwatch.h"

#include "app/view_fillers.h"
#include "core/cp1251.h"
#include "forms/buttons.h"
#include "forms/tree_view.h"

#include <QApplication>
#include <QTreeWidget>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

namespace {

std::string Unless(bool holds, const char* fault) {
    return holds ? std::string() : std::string(fault);
}

// The answer object must outlive Press, since the dialog opens and closes inside the click. A
// fault of the press is reported first; a click that brought up no dialog is told by Answered
// staying false.
std::string Answering(TControl* button, const char* name, const std::string& nameUtf8,
                      const std::string& noteUtf8) {
    const DialogAnswer answer(nameUtf8, noteUtf8);
    std::string fault = Press(button, name);
    return fault.empty() && !answer.Answered() ? std::string("no edit dialog") : fault;
}

// A command as the player gives it, with what it needs selected first.
using CommandFunction = std::string(TMainFrom& form, GQuestLst& book);

std::string NewGroup(TMainFrom& form, GQuestLst&) {
    return Answering(form.Button21, "Button21", "Замер", "");
}

std::string QuestStatus(TMainFrom& form, GQuestLst& book) {
    // Looked up on each call, as the command changes the quest's status; the undo in each
    // iteration has to bring it back.
    GQuestRec* quest = CurrentQuest(book);
    return quest != nullptr && SelectInTree(form, quest) ? Press(form.Button26, "Button26")
                                                         : "no quest to select";
}

std::string FileEntry(TMainFrom& form, GQuestLst& book) {
    GQuestRec* quest = CurrentQuest(book);
    GQuestRec* entry =
        MiddleRecord(book, [](const GQuestRec& rec) { return rec.Kind == qkFreeEntry; });
    // The chain stops at the first failure, so the list is touched only once the quest is
    // selected, and the button is pressed only when both are.
    return quest != nullptr && entry != nullptr && SelectInTree(form, quest) &&
                   SelectInList(form, entry)
               ? Press(form.Button24, "Button24")
               : "no quest and entry to select";
}

// The middle current quest, its entries becoming free.
std::string DeleteQuest(TMainFrom& form, GQuestLst& book) {
    GQuestRec* quest = CurrentQuest(book);
    return quest != nullptr && SelectInTree(form, quest) ? Press(form.Button27, "Button27")
                                                         : "no quest to select";
}

std::string QuestNote(TMainFrom& form, GQuestLst& book) {
    GQuestRec* quest = CurrentQuest(book);
    // The empty name leaves the quest's own name in the dialog, so only the note changes.
    return quest != nullptr && SelectInTree(form, quest)
               ? Answering(form.Button10, "Button10", "", "Примечание замера")
               : "no quest to select";
}

std::string DropQuest(TMainFrom& form, GQuestLst& book) {
    GQuestRec* dragged = CurrentQuest(book);
    if (dragged == nullptr) {
        return "no quest to drag";
    }
    const std::uint32_t home = dragged->OwnerId;
    // A done quest can be picked here as well; if the tree's filter hides it, its Node is null and
    // the fault below is returned.
    GQuestRec* target = MiddleRecord(
        book, [home](const GQuestRec& rec) { return rec.Kind == qkQuest && rec.OwnerId != home; });
    if (target == nullptr || !SelectInTree(form, dragged) || target->Node == nullptr) {
        return "no quest of another group to drop onto";
    }
    QTreeWidget* tree = TreeWidgetOf(form);
    QTreeWidgetItem* item = ItemOf(form, target->Node);
    // The item's rectangle is relative to the visible part of the tree, so the item is scrolled
    // into view and the events handled before its centre is taken.
    tree->scrollToItem(item);
    QApplication::processEvents();
    const QPoint at = tree->visualItemRect(item).center();
    // The drop handler is called directly with the tree as both source and target; no mouse drag
    // is played.
    form.TreeView14EndDrag(form.TreeView14, form.TreeView14, at.x(), at.y());
    return Unless(dragged->OwnerId == target->OwnerId, "the drop did not move the quest");
}

// With the journal holding a thousand entries more than the book (see JournalWithNewEntries).
std::string ReRead(TMainFrom& form, GQuestLst&) {
    return Press(form.Button29, "Button29");
}

// The sample folder's journal with a thousand entries more, while it lives; the other
// benchmarks read the journal as it was.
class JournalWithNewEntries {
public:
    // Works on the working folder's journal, so a SampleWindow must have entered it first. The
    // original bytes are read before the append.
    JournalWithNewEntries() {
        std::ifstream in("JOURNAL.HTM", std::ios::binary);
        original_.assign(std::istreambuf_iterator<char>(in), {});
        std::ofstream journal("JOURNAL.HTM", std::ios::binary | std::ios::app);
        // The number makes each of the thousand texts different from the others.
        for (int i = 0; i < 1000; ++i) {
            journal << "<FONT COLOR=\"9F0000\">d</FONT><BR>\r\nNew entry " << i
                    << " of the evening\r\n<P>\r\n";
        }
        journal << "\r\n";
    }
    // Opening without app cuts the file to nothing before the original is written back.
    ~JournalWithNewEntries() { std::ofstream("JOURNAL.HTM", std::ios::binary) << original_; }
    JournalWithNewEntries(const JournalWithNewEntries&) = delete;
    JournalWithNewEntries& operator=(const JournalWithNewEntries&) = delete;

private:
    std::string original_;
};

enum class Timed { Undo, Redo };

void BM_Step(benchmark::State& state, Timed timed, CommandFunction* command) {
    const SampleWindow window(static_cast<std::size_t>(state.range(0)));
    // Declared after the window, so it is destroyed first, while the window's folder is still the
    // working one.
    std::optional<JournalWithNewEntries> journal;
    if (command == ReRead) {
        journal.emplace();
    }
    TMainFrom& form = window.Form();
    GQuestLst& book = window.Book();
    double commandSeconds = 0;
    std::size_t stepBytes = 0;
    CommandSteps steps;
    steps.setup = [&] {
        std::string fault;
        commandSeconds += SecondsOf([&] {
            fault = command(form, book);
            QApplication::processEvents();
        });
        if (fault.empty() && !form.CanUndo()) {
            fault = "the command recorded no step";
        }
        if (fault.empty()) {
            // Read before the undo below, after which this step is no longer the next to undo.
            stepBytes = form.History().NextUndo()->Bytes();
            if (timed == Timed::Redo) {
                // For redo the undo is done here, outside the measured time, to leave the step
                // ready to be redone.
                form.UndoCommand(nullptr);
            }
        }
        return fault;
    };
    steps.command = [&] {
        if (timed == Timed::Undo) {
            form.UndoCommand(nullptr);
        } else {
            form.RedoCommand(nullptr);
        }
        return std::string();
    };
    steps.teardown = [&] {
        // A timed redo has put the change back, so it is undone once more; a timed undo has
        // already removed it. Either way the next iteration relies on the book being as before the
        // command, and a redo must be on offer.
        if (timed == Timed::Redo) {
            form.UndoCommand(nullptr);
        }
        return Unless(form.CanRedo(), "the step was not taken back");
    };
    TimeCommand(state, window, steps);
    state.counters["command_ms"] = PerCommandMs(commandSeconds, state);
    // The size is that of the last iteration's step; 1536 bytes show as 1.5.
    state.counters["step_kb"] = static_cast<double>(stepBytes) / 1024.0;
}

} // namespace

// One use registers two benchmarks at three sizes each: new_group gives BM_Step/undo_new_group and
// BM_Step/redo_new_group, six runs.
#define STEP_BENCHMARKS(name, command)                                                             \
    BENCHMARK_CAPTURE(BM_Step, undo_##name, Timed::Undo, command)->Apply(WindowSizes);             \
    BENCHMARK_CAPTURE(BM_Step, redo_##name, Timed::Redo, command)->Apply(WindowSizes)

STEP_BENCHMARKS(new_group, NewGroup);
STEP_BENCHMARKS(quest_status, QuestStatus);
STEP_BENCHMARKS(file_entry, FileEntry);
STEP_BENCHMARKS(delete_quest, DeleteQuest);
STEP_BENCHMARKS(quest_note, QuestNote);
STEP_BENCHMARKS(drop, DropQuest);
STEP_BENCHMARKS(reread_1000_new, ReRead);
