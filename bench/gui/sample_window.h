#pragma once

// The real main window on a sample book, each size in a folder of its own, and the means to
// drive it as a user does: real clicks, the edit dialog answered as soon as it is up.

#include "app/main_form.h"

#include <benchmark/benchmark.h>

#include <QTimer>

#include <cstddef>
#include <functional>
#include <string>

class QTreeWidget;
class QTreeWidgetItem;
class TControl;

// A folder holding the sample book of records records (besides the head) as sample.dat and
// the journal it was read from as JOURNAL.HTM, made at first use.
struct SampleFolder {
    std::string path;
    std::string pristineData;
    std::size_t records = 0;
};
const SampleFolder& SampleFolderOf(std::size_t records);

// Makes the folder the working folder, holding a fresh copy of the sample book as TOLVANE.DAT.
void EnterWithFreshData(const SampleFolder& folder);

// Records of each kind in the chain.
struct Census {
    std::size_t groups = 0;
    std::size_t quests = 0;
    std::size_t freeEntries = 0;
    std::size_t filedEntries = 0;
    std::size_t Total() const { return groups + quests + freeEntries + filedEntries; }
};
Census CensusOf(const GQuestLst& book);

// The middle one of the records that pass test, in chain order, or nullptr; of a kind; the
// middle current quest.
GQuestRec* MiddleRecord(const GQuestLst& book, const std::function<bool(const GQuestRec&)>& test);
GQuestRec* MiddleOfKind(const GQuestLst& book, RecordKind kind);
GQuestRec* CurrentQuest(const GQuestLst& book);

// What each view should hold under a filter, reckoned from the book alone.
std::size_t ExpectedListItems(const GQuestLst& book, ListFilter filter);
std::size_t ExpectedTreeNodes(const GQuestLst& book, ListFilter filter);
std::size_t TreeNodeCount(const TTreeView& tree);

// The window started on a fresh copy of the sample book of this size, shown, its events
// handled; freed at the end.
class SampleWindow {
public:
    explicit SampleWindow(std::size_t records);
    ~SampleWindow();
    SampleWindow(const SampleWindow&) = delete;
    SampleWindow& operator=(const SampleWindow&) = delete;

    TMainFrom& Form() const { return *form_; }
    GQuestLst& Book() const { return *form_->Book(); }
    const SampleFolder& Folder() const { return folder_; }

private:
    const SampleFolder& folder_;
    TMainFrom* form_ = nullptr;
};

// Starts the window as the program does: TMainFrom on the working folder, shown, and the
// events of its first show handled.
TMainFrom* StartWindow();

// A left click on the control, as the user gives it; an empty text, or what kept it from
// being pressed.
std::string Press(TControl* control, const char* name);

// Selects the record's node as the program does (raising the tree's change event); false
// when the record is not shown.
bool SelectInTree(TMainFrom& form, const GQuestRec* rec);
// Selects the list item of rec and refreshes the list pane; false when it is not listed.
bool SelectInList(TMainFrom& form, const GQuestRec* rec);

QTreeWidget* TreeWidgetOf(const TMainFrom& form);
QTreeWidgetItem* ItemOf(const TMainFrom& form, const TTreeNode* node);

// Answers the next edit dialog the moment it is up: the name (UTF-8; empty keeps the
// dialog's) and the note are set and "Сохранить" is pressed.
class DialogAnswer {
public:
    DialogAnswer(std::string nameUtf8, std::string noteUtf8);
    ~DialogAnswer();
    DialogAnswer(const DialogAnswer&) = delete;
    DialogAnswer& operator=(const DialogAnswer&) = delete;
    bool Answered() const { return answered_; }

private:
    void Poll();
    std::string name_;
    std::string note_;
    QTimer timer_;
    bool answered_ = false;
};

// Closes any message box that comes up and keeps its text, so that a failing command ends
// its benchmark with that text instead of waiting for an answer.
void WatchForUnexpectedBoxes();
std::string TakeUnexpectedBox();

// One command timed on its own: setup (untimed), the command with the events it leaves
// (timed), check and teardown (untimed). Each returns an empty text, or the fault that
// ends the benchmark. Sets the counters ms (per command) and records.
struct CommandSteps {
    std::function<std::string()> setup;
    std::function<std::string()> command;
    std::function<std::string()> check;
    std::function<std::string()> teardown;
};
void TimeCommand(benchmark::State& state, const SampleWindow& window, const CommandSteps& steps);

double PerCommandMs(double seconds, const benchmark::State& state);

// The book sizes of 5,000, 50,000 and 200,000 records, timed by hand, in milliseconds.
void WindowSizes(benchmark::internal::Benchmark* bench);
// Those and the book of 1,000,000 records, for the commands, each of which must stay under a
// second there.
void CommandSizes(benchmark::internal::Benchmark* bench);
