#pragma once

#include "app/list_filter.h"
#include "app/rescue_writer.h"
#include "app/status_line.h"
#include "core/file_state.h"
#include "forms/file_watch.h"
#include "forms/form.h"
#include "forms/image_list.h"
#include "forms/timer.h"
#include "forms/tree_view.h"
#include "quest/book_history.h"
#include "quest/quest_lst.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct Command;
class TButton;
class TEdit;
class TGroupBox;
class TListBox;
class TMemo;
class TSpeedButton;
class TStatusBar;

// The program's window: the quest tree on the left, the commands in the middle, the journal
// entries on the right, each view with a pane showing its selected record.
class TMainFrom : public TForm {
public:
    TGroupBox* GroupBox1;
    TGroupBox* GroupBox2;
    TGroupBox* GroupBox3;
    TListBox* ListBox34;
    TEdit* Edit35;
    TMemo* Memo36;
    TEdit* Edit15;
    TMemo* Memo16;
    TMemo* Memo17;
    TTreeView* TreeView14;
    TSpeedButton* Button11;
    TSpeedButton* Button12;
    TSpeedButton* Button13;
    TButton* Button21;
    TButton* Button22;
    TButton* Button27;
    TButton* Button24;
    TButton* Button25;
    TButton* Button26;
    TButton* Button29;
    TButton* Button28;
    TSpeedButton* Button31;
    TSpeedButton* Button32;
    TSpeedButton* Button33;
    TMemo* Memo37;
    TSpeedButton* Button10;
    TSpeedButton* Button30;
    TStatusBar* StatusBar1 = nullptr;
    TImageList* ImageList;

    TMainFrom();

    // The refresh routines: each fills its view's pane and sets the buttons that need a
    // selection in that view.
    void ListBox34Click(TObject* Sender);
    void TreeView14Change(TObject* Sender, TTreeNode* Node);

    void TreeView14Expanded(TObject* Sender, TTreeNode* Node);
    void TreeView14Collapsed(TObject* Sender, TTreeNode* Node);
    void TreeView14DragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State,
                            bool& Accept);
    void TreeView14EndDrag(TObject* Sender, TObject* Target, int X, int Y);
    void ListBox34EndDrag(TObject* Sender, TObject* Target, int X, int Y);

    void Button10Click(TObject* Sender);
    void Button11Click(TObject* Sender);
    void Button12Click(TObject* Sender);
    void Button13Click(TObject* Sender);
    void Button21Click(TObject* Sender);
    void Button22Click(TObject* Sender);
    void Button24Click(TObject* Sender);
    void Button25Click(TObject* Sender);
    void Button26Click(TObject* Sender);
    void Button27Click(TObject* Sender);
    void Button28Click(TObject* Sender);
    void Button29Click(TObject* Sender);
    void Button30Click(TObject* Sender);
    void Button31Click(TObject* Sender);
    void Button32Click(TObject* Sender);
    void Button33Click(TObject* Sender);

    // Commands without a button, reached by their keys: find a record (" Поиск"), export the
    // book as a web page.
    void FindCommand(TObject* Sender);
    void ExportCommand(TObject* Sender);
    // " В квест" (Ctrl+M): files the list's selected entries, or moves the tree's filed entry,
    // into a quest chosen by typing its name; from the column that holds the focus.
    void ChooserCommand(TObject* Sender);
    bool CanChooseQuest() const;
    // " Резервные копии" (Ctrl+Shift+O): brings back a backup of the data file as the book, one
    // step; the next save writes it as the data file.
    void BackupsCommand(TObject* Sender);
    // Undo and redo of the book's changes, a step at a time (Ctrl+Z; Ctrl+Shift+Z, Ctrl+Y).
    void UndoCommand(TObject* Sender);
    void RedoCommand(TObject* Sender);
    bool CanUndo() const;
    bool CanRedo() const;
    // "Отменить" and "Повторить", naming the step when there is one ("Отменить: Удалить квест
    // «…»"), in Windows-1251.
    std::string UndoCaption() const;
    std::string RedoCaption() const;
    // Selects rec where the window shows it: a free entry in the list, any other record in
    // the tree, first showing everything in the view whose filter hides it. Without
    // openBranches, a record inside a closed branch shows as the branch that hides it.
    void ShowRecord(GQuestRec* rec, bool openBranches = true);

    // Whether the book holds changes that are not saved: the history stands elsewhere than at
    // the last load or save, branches opened or closed by hand since leave the book other
    // than what was saved, or the book came from the rescue copy. Never looks at the records.
    bool BookChanged() const;
    // Which work the book holds now, and whether neither the data file nor the rescue copy
    // holds it.
    WorkMark CurrentWork() const { return {history_.Place(), handChanges_}; }
    bool WorkUnkept() const { return BookChanged() && !rescueWriter_.Holds(CurrentWork()); }

    // Has the rescue copy written, in a child, where the book holds work kept nowhere: what the
    // window does every few seconds, and at once when asked to close.
    void KeepRescueCopy();

    // The book's history of changes, for tools and tests.
    const BookHistory& History() const { return history_; }

    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormDestroy(TObject* Sender);

    // The entries selected in the list, in the list's order; empty when none.
    std::vector<GQuestRec*> SelectedEntries() const;

    // The quest book the window shows, for tools and tests.
    GQuestLst* Book() const { return Quests; }

private:
    std::unique_ptr<TImageList> images_; // owns ImageList
    ListFilter EntryFilter = lfFreeEntries;
    ListFilter QuestFilter = lfCurrentQuests;
    GQuestLst* Quests = nullptr;
    // The rescue copy kept current while the window runs: looked at every few seconds.
    RescueWriter rescueWriter_;
    // What the commands changed, a step each, and the step being recorded while a command
    // runs: the branches its own selections open are a part of it.
    BookHistory history_;
    BookStep* recording_ = nullptr;
    // The history's place at the last load or save. Branches opened or closed by hand while
    // the history stands at one place, each with how it stood before the first time, so that
    // one closed again is no change; once the history moves, those still open or closed are
    // changes until the next save, as are the book's when it came from the rescue copy.
    std::uint64_t savedPlace_ = 0;
    std::unordered_map<const GQuestRec*, bool> handBranches_;
    std::uint64_t handBranchesAt_ = 0;
    bool changedUntilSaved_ = false;
    std::uint64_t handChanges_ = 0; // every branch opened or closed by hand
    TTimer rescueTimer_;
    // The journal as the last re-read (or the start) found it, watched for another program's
    // changes, and whether it is other than that now.
    TFileWatch journalWatch_;
    FileState journalState_;
    bool journalChanged_ = false;
    // What the status line last counted and told, and where: the book changes only by steps,
    // so a selection costs no walk of it; and the book is compared with the saved one only
    // when a branch opened by hand leaves that to do.
    BookCounts counts_;
    std::optional<std::uint64_t> countedPlace_;

    void CreateControls(); // the form description
    // The status line told again what the book and the journal are now: after every change,
    // save, re-read, and selection in the tree.
    void UpdateStatusLine();
    // Watches the journal from its state now.
    void WatchJournal();
    // The journal was read whole as it stood in state.
    void JournalRead(const FileState& state);
    // Runs a command that may change the book, recorded as one step of the history.
    void RecordStep(const std::function<void(BookStep& step)>& command);
    // After an undo or redo of step: the views rebuilt, the selections kept where they can be,
    // and the step's record shown; the branches stay as the step left them.
    void ShowStep(BookStep* step, GQuestRec* listBefore, GQuestRec* treeBefore, int listIndex);
    // Selects node where the tree shows it: inside a closed branch, the branch that hides it.
    void SelectShownNode(TTreeNode* node);
    bool InBook(const GQuestRec* rec) const;
    void SetBranchOpen(GQuestRec* rec, bool open);
    // Saves the book as "Записать" does, once a rescue copy still being written has ended.
    bool SaveBook();
    void NameForScreenReaders();
    void CreateShortCuts();
    // The command button that has the focus, or nullptr.
    TControl* FocusedButton() const;
    // When a command disabled the button that had the focus, the focus goes to view rather
    // than to whichever button Qt would move it to.
    void KeepFocusOffDisabled(TControl* focusedBefore, TControl* view);
    void SetQuestFilter(ListFilter filter);
    void SetEntryFilter(ListFilter filter);
    void RebuildList();
    void RebuildTree();
    // After a command that destroyed records: rebuilds both views, selects item listIndex of
    // the list (-1: none) and refreshes both panes.
    void RefreshAfterRecordsDied(int listIndex = -1);
    GQuestRec* TreeRecord() const;
    GQuestRec* ListRecord() const;
    // What "< Добавить" files: the one entry selected, whatever its kind; of several, the free
    // ones, in the list's order, whichever of them is current.
    std::vector<GQuestRec*> EntriesToFile() const;

public:
    // The window's commands, one row each (app/command_table.h); closing the window is the one
    // only a key gives.
    static const std::vector<Command>& Commands();
    void CloseCommand(TObject* Sender);
};

extern TMainFrom* MainFrom;
