/*
 * Builds sample data folders, runs the real main window on them, and drives and times it.
 * SampleFolderOf makes a folder once per size; SampleWindow copies its data file afresh into the
 * working folder and starts the form there. Press, the Select functions and DialogAnswer act on
 * that form, and TimeCommand runs a command's steps around them. Faults travel as text, empty
 * meaning success, and end the benchmark. The working folder, MainFrom and the stored message box
 * text are shared by the whole process, so only one window should live at a time.
 */
#include "sample_window.h"

#include "bench_folder.h"
#include "sample_book.h"
#include "stopwatch.h"

#include "app/edit_form.h"
#include "core/cp1251.h"
#include "core/trim.h"
#include "forms/application.h"
#include "forms/buttons.h"
#include "forms/edits.h"
#include "forms/list_box.h"
#include "forms/tree_view.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t kSeed = 1251;

// The first entries of the sample journal whose book holds records records: their distinct
// texts and the groups and quests FillSampleBook makes for that many entries.
std::vector<SampleEntry> EntriesForRecords(std::size_t records) {
    // Twice as many lines as records are drawn, because blank and repeated texts add nothing to
    // the count and the loop needs spare ones to go on with.
    std::vector<SampleEntry> entries = SampleEntries(records * 2, kSeed);
    std::unordered_set<std::string> texts;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Building a record gives the text as a record holds it, so lines that end up alike count
        // once.
        const GQuestRec cleaned("", Trim(entries[i].textLine), qkFreeEntry);
        if (!cleaned.Text.empty()) {
            texts.emplace(cleaned.Text);
        }
        const std::size_t sized = std::max<std::size_t>(i + 1, 20);
        // One more entry can add a text and also raise the group or quest count, so the sum may
        // step over records. MakeSampleFolder therefore takes the true size from the census.
        if (texts.size() + SampleGroupCount(sized) + SampleQuestCount(sized) >= records) {
            entries.resize(i + 1);
            return entries;
        }
    }
    throw std::runtime_error("the sample journal holds too few distinct entries");
}

SampleFolder MakeSampleFolder(std::size_t records) {
    SampleFolder folder;
    folder.path = BenchFolder::Get().File("window-" + std::to_string(records));
    std::filesystem::create_directories(folder.path);
    folder.pristineData = folder.path + "/sample.dat";

    const std::vector<SampleEntry> entries = EntriesForRecords(records);
    GQuestLst book;
    FillSampleBook(book, entries, kSeed);
    folder.records = CensusOf(book).Total();
    if (!book.SaveData(folder.pristineData)) {
        throw std::runtime_error("cannot save the sample book to " + folder.pristineData);
    }
    std::ofstream(folder.path + "/JOURNAL.HTM", std::ios::binary) << SampleJournal(entries);
    return folder;
}

// Text of the last message box closed by the watch, empty when there was none; a second box before
// it is taken replaces the first.
std::string unexpectedBox;

} // namespace

// The map keeps its elements in place when others are added, so the reference SampleWindow holds
// stays valid. If making a folder throws, nothing is stored and the next call tries again.
const SampleFolder& SampleFolderOf(std::size_t records) {
    static std::map<std::size_t, SampleFolder> folders;
    auto found = folders.find(records);
    if (found == folders.end()) {
        found = folders.emplace(records, MakeSampleFolder(records)).first;
    }
    return found->second;
}

void EnterWithFreshData(const SampleFolder& folder) {
    // From here on relative names mean this folder. pristineData is used after the change, so it
    // has to be a path that still holds from here.
    std::filesystem::current_path(folder.path);
    std::filesystem::copy_file(folder.pristineData, "TOLVANE.DAT",
                               std::filesystem::copy_options::overwrite_existing);
}

Census CensusOf(const GQuestLst& book) {
    Census census;
    for (const GQuestRec* rec = book.First; rec != nullptr; rec = rec->Next) {
        switch (rec->Kind) {
        case qkGroup:
            ++census.groups;
            break;
        case qkQuest:
            ++census.quests;
            break;
        case qkFreeEntry:
            ++census.freeEntries;
            break;
        case qkFiledEntry:
            ++census.filedEntries;
            break;
        default:
            break;
        }
    }
    return census;
}

std::size_t ExpectedListItems(const GQuestLst& book, ListFilter filter) {
    const Census census = CensusOf(book);
    return (filter != lfFiledEntries ? census.freeEntries : 0) +
           (filter != lfFreeEntries ? census.filedEntries : 0);
}

std::size_t ExpectedTreeNodes(const GQuestLst& book, ListFilter filter) {
    // Each of the two named filters hides one status: a done quest is missing only under
    // lfCurrentQuests, an open one only under lfCompletedQuests.
    const auto shows = [filter](bool done) {
        return done ? filter != lfCurrentQuests : filter != lfCompletedQuests;
    };
    std::size_t nodes = 0;
    for (const GQuestRec* rec = book.First; rec != nullptr; rec = rec->Next) {
        if (rec->Kind == qkGroup) {
            ++nodes;
        } else if (rec->Kind == qkQuest) {
            nodes += shows(rec->Done) ? 1U : 0U;
        } else if (rec->Kind == qkFiledEntry) {
            // A filed entry follows its quest's status; one whose owner is not found is not
            // expected in the tree.
            const GQuestRec* quest = book.FindById(rec->OwnerId);
            nodes += quest != nullptr && shows(quest->Done) ? 1U : 0U;
        }
    }
    return nodes;
}

std::size_t TreeNodeCount(const TTreeView& tree) {
    std::size_t count = 0;
    std::vector<const TTreeNode*> pending;
    for (int i = 0; i < tree.Count(); ++i) {
        pending.push_back(tree.TopItem(i));
    }
    while (!pending.empty()) {
        const TTreeNode* node = pending.back();
        pending.pop_back();
        ++count;
        for (int i = 0; i < node->Count(); ++i) {
            pending.push_back(node->Item(i));
        }
    }
    return count;
}

// The caller has to Free the form and clear MainFrom, as ~SampleWindow does.
TMainFrom* StartWindow() {
    TMainFrom* form = nullptr;
    Application->CreateForm(form);
    MainFrom = form;
    form->Show();
    QApplication::processEvents();
    return form;
}

SampleWindow::SampleWindow(std::size_t records) : folder_(SampleFolderOf(records)) {
    EnterWithFreshData(folder_);
    form_ = StartWindow();
}

SampleWindow::~SampleWindow() {
    form_->Free();
    MainFrom = nullptr;
    QApplication::processEvents();
}

std::string Press(TControl* control, const char* name) {
    if (!control->Enabled()) {
        return std::string(name) + " is disabled";
    }
    // The click's handler runs inside this call, a modal dialog included, so whatever answers the
    // dialog has to be in place before.
    QTest::mouseClick(control->Widget(), Qt::LeftButton);
    return {};
}

bool SelectInTree(TMainFrom& form, const GQuestRec* rec) {
    if (rec->Node == nullptr) {
        return false;
    }
    form.TreeView14->SetSelected(rec->Node);
    return form.TreeView14->Selected() == rec->Node;
}

bool SelectInList(TMainFrom& form, const GQuestRec* rec) {
    for (int i = 0; i < form.ListBox34->Count(); ++i) {
        if (form.ListBox34->Object(i) == rec) {
            form.ListBox34->SetItemIndex(i);
            form.ListBox34Click(nullptr);
            return true;
        }
    }
    return false;
}

QTreeWidget* TreeWidgetOf(const TMainFrom& form) {
    return qobject_cast<QTreeWidget*>(form.TreeView14->Widget());
}

QTreeWidgetItem* ItemOf(const TMainFrom& form, const TTreeNode* node) {
    // Nodes and items are added in the same order, so a node's place among its siblings is
    // its item's.
    std::vector<int> path;
    // Indexes are gathered from the node up to the root, then reversed. The third child of the
    // second top node gives 2, 1, read back as topLevelItem(1) and child(2); a null node gives a
    // null item.
    for (const TTreeNode* at = node; at != nullptr; at = at->Parent()) {
        const TTreeNode* parent = at->Parent();
        const int siblings = parent != nullptr ? parent->Count() : form.TreeView14->Count();
        for (int i = 0; i < siblings; ++i) {
            if ((parent != nullptr ? parent->Item(i) : form.TreeView14->TopItem(i)) == at) {
                path.push_back(i);
                break;
            }
        }
    }
    std::reverse(path.begin(), path.end());
    QTreeWidgetItem* item = nullptr;
    for (const int i : path) {
        item = item == nullptr ? TreeWidgetOf(form)->topLevelItem(i) : item->child(i);
    }
    return item;
}

DialogAnswer::DialogAnswer(std::string nameUtf8, std::string noteUtf8)
    : name_(std::move(nameUtf8)), note_(std::move(noteUtf8)) {
    // A zero interval fires on the first turn of the dialog's own event loop.
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
}

DialogAnswer::~DialogAnswer() {
    timer_.stop();
}

void DialogAnswer::Poll() {
    // Until the edit dialog itself is the active modal window the timer just keeps firing; a
    // message box in front is left to the watch.
    if (EditForm == nullptr || QApplication::activeModalWidget() != EditForm->Widget()) {
        return;
    }
    timer_.stop();
    if (!name_.empty()) {
        EditForm->Memo1->SetText(Cp1251(name_));
    }
    // Unlike the name, an empty note is written too and clears the one in the dialog.
    EditForm->Memo2->SetText(Cp1251(note_));
    answered_ = true;
    EditForm->BitBtn1->Click();
}

void WatchForUnexpectedBoxes() {
    // Needs the application object, which owns the timer. A modal box runs an event loop of its
    // own, and the timer fires in it.
    auto* watch = new QTimer(QCoreApplication::instance());
    QObject::connect(watch, &QTimer::timeout, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr) {
            unexpectedBox = "a message box came up: " + box->text().toStdString();
            box->done(0);
        }
    });
    watch->start(20);
}

std::string TakeUnexpectedBox() {
    return std::exchange(unexpectedBox, std::string());
}

double PerCommandMs(double seconds, const benchmark::State& state) {
    return seconds * 1e3 / static_cast<double>(state.iterations());
}

void TimeCommand(benchmark::State& state, const SampleWindow& window, const CommandSteps& steps) {
    const auto run = [](const std::function<std::string()>& step) {
        std::string fault = step ? step() : std::string();
        return fault.empty() ? TakeUnexpectedBox() : fault;
    };
    double total = 0;
    for (auto _ : state) {
        std::string fault = run(steps.setup);
        QApplication::processEvents();
        if (fault.empty()) {
            const double seconds = SecondsOf([&] {
                fault = steps.command();
                // Handling the events inside the timed part charges the command for the repainting
                // it causes.
                QApplication::processEvents();
            });
            state.SetIterationTime(seconds);
            total += seconds;
        }
        // run also collects a message box the command raised, even where check is an empty
        // function. The first fault skips the steps after it.
        for (const auto* step : {&steps.check, &steps.teardown}) {
            if (fault.empty()) {
                fault = run(*step);
            }
        }
        if (!fault.empty()) {
            state.SkipWithError(fault.c_str());
            break;
        }
    }
    // A failed run sets no counters here, so no part-way mean is reported.
    if (state.error_occurred()) {
        return;
    }
    state.counters["ms"] = PerCommandMs(total, state);
    state.counters["records"] = static_cast<double>(window.Folder().records);
}

void WindowSizes(benchmark::internal::Benchmark* bench) {
    // UseManualTime makes the library take the figure given to SetIterationTime, which leaves
    // setup, check and teardown out.
    bench->Arg(5000)->Arg(50000)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

void CommandSizes(benchmark::internal::Benchmark* bench) {
    WindowSizes(bench);
    bench->Arg(1000000);
}

GQuestRec* MiddleRecord(const GQuestLst& book, const std::function<bool(const GQuestRec&)>& test) {
    std::vector<GQuestRec*> found;
    for (GQuestRec* rec = book.First; rec != nullptr; rec = rec->Next) {
        if (test(*rec)) {
            found.push_back(rec);
        }
    }
    // Of 5 matches this is the third, of 4 also the third.
    return found.empty() ? nullptr : found[found.size() / 2];
}

GQuestRec* MiddleOfKind(const GQuestLst& book, RecordKind kind) {
    return MiddleRecord(book, [kind](const GQuestRec& rec) { return rec.Kind == kind; });
}

GQuestRec* CurrentQuest(const GQuestLst& book) {
    return MiddleRecord(book,
                        [](const GQuestRec& rec) { return rec.Kind == qkQuest && !rec.Done; });
}
