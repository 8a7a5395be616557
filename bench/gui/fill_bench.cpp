// The two view fillers into the real window's views against their floors: a plain
// QListWidget and QTreeWidget, shown at the same size, filled with the same texts in the same
// shape, timed in the same iterations. Each fill is timed with the events it leaves (layout
// and paint), as the user waits for them.

#include "sample_window.h"
#include "stopwatch.h"

#include "app/view_fillers.h"
#include "forms/image_list.h"
#include "forms/list_box.h"
#include "forms/tree_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QTreeWidget>

#include <malloc.h>

#include <array>
#include <filesystem>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kViewWidth = 329;
constexpr int kViewHeight = 297;
constexpr int kImages = 8;

// The floors take the texts as Latin-1, one byte a character: the cheapest decoding there is.
QString PlainText(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QVariant PointerData(const GQuestRec* rec) {
    return QVariant::fromValue(reinterpret_cast<quintptr>(rec));
}

std::vector<const GQuestRec*> ListedRecords(const TListBox& list) {
    std::vector<const GQuestRec*> records;
    for (int i = 0; i < list.Count(); ++i) {
        records.push_back(static_cast<const GQuestRec*>(list.Object(i)));
    }
    return records;
}

class FloorList {
public:
    FloorList() {
        // The settings that make a long list cheap, as the list box has them.
        widget_.setUniformItemSizes(true);
        widget_.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        widget_.resize(kViewWidth, kViewHeight);
        widget_.show();
    }

    void Fill(const std::vector<const GQuestRec*>& records) {
        widget_.clear();
        for (const GQuestRec* rec : records) {
            auto* item = new QListWidgetItem(PlainText(rec->Text));
            item->setData(Qt::UserRole, PointerData(rec));
            widget_.addItem(item);
        }
    }

    std::size_t Count() const { return static_cast<std::size_t>(widget_.count()); }

private:
    QListWidget widget_;
};

// One node of a filled tree, in the order the filler added it.
struct TreeRow {
    int parent; // row of the parent node, -1 at the top level
    const GQuestRec* rec;
    int image;
    int selectedImage;
    bool setsExpanded; // a group or quest with children: the filler opens or closes it
};

std::vector<TreeRow> TreeShape(const GQuestLst& book) {
    std::vector<TreeRow> rows;
    std::unordered_map<const TTreeNode*, int> rowOf;
    for (const GQuestRec* rec = book.First; rec != nullptr; rec = rec->Next) {
        const TTreeNode* node = rec->Node;
        if (node == nullptr) {
            continue;
        }
        const int parent = node->Parent() != nullptr ? rowOf.at(node->Parent()) : -1;
        rowOf[node] = static_cast<int>(rows.size());
        rows.push_back({parent, rec, node->ImageIndex(), node->SelectedIndex(),
                        (rec->Kind == qkGroup || rec->Kind == qkQuest) && node->HasChildren()});
    }
    return rows;
}

class FloorTree {
public:
    explicit FloorTree(const TImageList& images) {
        widget_.setColumnCount(1);
        widget_.header()->hide();
        widget_.setIconSize(QSize(images.Width(), images.Height()));
        widget_.setIndentation(19);
        widget_.resize(kViewWidth, kViewHeight);
        widget_.show();
        for (int image = 0; image < kImages; ++image) {
            for (int selected = 0; selected < kImages; ++selected) {
                QIcon& icon = icons_[static_cast<std::size_t>(image * kImages + selected)];
                icon.addPixmap(images.Image(image), QIcon::Normal);
                icon.addPixmap(images.Image(selected), QIcon::Selected);
            }
        }
    }

    void Fill(const std::vector<TreeRow>& rows) {
        widget_.clear();
        items_.clear();
        for (const TreeRow& row : rows) {
            auto* item = new QTreeWidgetItem(QStringList{PlainText(row.rec->Text)});
            item->setIcon(
                0, icons_[static_cast<std::size_t>(row.image * kImages + row.selectedImage)]);
            item->setData(0, Qt::UserRole, PointerData(row.rec));
            if (row.parent < 0) {
                widget_.addTopLevelItem(item);
            } else {
                items_[static_cast<std::size_t>(row.parent)]->addChild(item);
            }
            items_.push_back(item);
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].setsExpanded) {
                items_[i]->setExpanded(rows[i].rec->Expanded);
            }
        }
    }

    std::size_t Count() const { return items_.size(); }

private:
    QTreeWidget widget_;
    std::array<QIcon, kImages * kImages> icons_;
    std::vector<QTreeWidgetItem*> items_;
};

double TimedWithEvents(const std::function<void()>& fill) {
    return SecondsOf([&] {
        fill();
        QApplication::processEvents();
    });
}

// Times fill and floor in turns, alternating which goes first so that neither always finds
// the caches as the other left them.
void TimeAgainstFloor(benchmark::State& state, const std::function<void()>& fill,
                      const std::function<void()>& floor, std::size_t records) {
    double filling = 0;
    double flooring = 0;
    bool fillFirst = true;
    for (auto _ : state) {
        double seconds = 0;
        if (fillFirst) {
            seconds = TimedWithEvents(fill);
            flooring += TimedWithEvents(floor);
        } else {
            flooring += TimedWithEvents(floor);
            seconds = TimedWithEvents(fill);
        }
        fillFirst = !fillFirst;
        state.SetIterationTime(seconds);
        filling += seconds;
    }
    state.counters["ms"] = PerCommandMs(filling, state);
    state.counters["floor_ms"] = PerCommandMs(flooring, state);
    state.counters["floor_ratio"] = filling / flooring;
    state.counters["records"] = static_cast<double>(records);
}

void BM_FillEntryList(benchmark::State& state, ListFilter filter) {
    const SampleWindow window(static_cast<std::size_t>(state.range(0)));
    TMainFrom& form = window.Form();
    const GQuestLst& book = window.Book();
    const auto fill = [&] { FillEntryList(book, form.ListBox34, filter); };
    TimedWithEvents(fill);
    const std::vector<const GQuestRec*> listed = ListedRecords(*form.ListBox34);
    if (listed.size() != ExpectedListItems(book, filter)) {
        state.SkipWithError("the list does not hold the entries the filter shows");
        return;
    }
    FloorList floor;
    TimeAgainstFloor(
        state, fill, [&] { floor.Fill(listed); }, window.Folder().records);
    if (floor.Count() != listed.size() ||
        static_cast<std::size_t>(form.ListBox34->Count()) != listed.size()) {
        state.SkipWithError("the list and its floor hold different numbers of items");
    }
}

void BM_FillQuestTree(benchmark::State& state, ListFilter filter) {
    const SampleWindow window(static_cast<std::size_t>(state.range(0)));
    TMainFrom& form = window.Form();
    const GQuestLst& book = window.Book();
    const auto fill = [&] { FillQuestTree(book, form.TreeView14, filter); };
    TimedWithEvents(fill);
    const std::vector<TreeRow> shape = TreeShape(book);
    if (shape.size() != ExpectedTreeNodes(book, filter) ||
        TreeNodeCount(*form.TreeView14) != shape.size()) {
        state.SkipWithError("the tree does not hold the records the filter shows");
        return;
    }
    FloorTree floor(*form.ImageList);
    TimeAgainstFloor(
        state, fill, [&] { floor.Fill(shape); }, window.Folder().records);
    if (floor.Count() != shape.size() || TreeNodeCount(*form.TreeView14) != shape.size() ||
        TreeWidgetOf(form)->topLevelItemCount() != form.TreeView14->Count()) {
        state.SkipWithError("the tree and its floor hold different numbers of nodes");
    }
}

std::size_t HeapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The heap the quest tree holds once filled with every quest and shown, malloc's own overhead
// included: per node, against the data file's size, and against a plain QTreeWidget holding
// the same items (its texts as Latin-1 copies) made in the same way.
void BM_QuestTreeMemory(benchmark::State& state) {
    const SampleWindow window(static_cast<std::size_t>(state.range(0)));
    TMainFrom& form = window.Form();
    const GQuestLst& book = window.Book();
    std::size_t treeBytes = 0;
    std::size_t floorBytes = 0;
    std::size_t nodes = 0;
    for (auto _ : state) {
        form.TreeView14->Clear();
        QApplication::processEvents();
        std::size_t before = HeapInUse();
        FillQuestTree(book, form.TreeView14, lfAllQuests);
        QApplication::processEvents();
        treeBytes = HeapInUse() - before;

        const std::vector<TreeRow> shape = TreeShape(book);
        nodes = shape.size();
        FloorTree floor(*form.ImageList);
        QApplication::processEvents();
        before = HeapInUse();
        floor.Fill(shape);
        QApplication::processEvents();
        floorBytes = HeapInUse() - before;
    }
    if (nodes == 0 || nodes != ExpectedTreeNodes(book, lfAllQuests)) {
        state.SkipWithError("the tree does not hold the records the filter shows");
        return;
    }
    const auto fileBytes =
        static_cast<double>(std::filesystem::file_size(window.Folder().pristineData));
    state.counters["tree_MB"] = static_cast<double>(treeBytes) / 1e6;
    state.counters["node_bytes"] = static_cast<double>(treeBytes) / static_cast<double>(nodes);
    state.counters["per_file"] = static_cast<double>(treeBytes) / fileBytes;
    state.counters["floor_ratio"] =
        static_cast<double>(treeBytes) / static_cast<double>(floorBytes);
}

BENCHMARK_CAPTURE(BM_FillEntryList, filter_0, ListFilter{0})->Apply(WindowSizes);
BENCHMARK_CAPTURE(BM_FillEntryList, filter_1, ListFilter{1})->Apply(WindowSizes);
BENCHMARK_CAPTURE(BM_FillEntryList, filter_2, ListFilter{2})->Apply(WindowSizes);
BENCHMARK_CAPTURE(BM_FillQuestTree, filter_0, ListFilter{0})->Apply(WindowSizes);
BENCHMARK_CAPTURE(BM_FillQuestTree, filter_1, ListFilter{1})->Apply(WindowSizes);
BENCHMARK_CAPTURE(BM_FillQuestTree, filter_2, ListFilter{2})->Apply(WindowSizes);
BENCHMARK(BM_QuestTreeMemory)
    ->Arg(50000)
    ->Arg(200000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
