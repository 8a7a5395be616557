// Start-up: the window made on the working folder's data file (LoadData and both fills),
// shown, and the events of its first show handled.

#include "sample_window.h"
#include "stopwatch.h"

#include "forms/list_box.h"

#include <QApplication>

namespace {

void BM_StartUp(benchmark::State& state) {
    const SampleFolder& folder = SampleFolderOf(static_cast<std::size_t>(state.range(0)));
    double starting = 0;
    double loading = 0;
    for (auto _ : state) {
        EnterWithFreshData(folder);
        // LoadData alone, for telling where the time goes; not part of the measure.
        loading += SecondsOf([] { GQuestLst().LoadData("TOLVANE.DAT"); });
        TMainFrom* form = nullptr;
        const double seconds = SecondsOf([&form] { form = StartWindow(); });
        state.SetIterationTime(seconds);
        starting += seconds;
        const GQuestLst& book = *form->Book();
        const bool whole =
            book.RecordsLoaded() == folder.records + 1 &&
            static_cast<std::size_t>(form->ListBox34->Count()) ==
                ExpectedListItems(book, lfFreeEntries) &&
            TreeNodeCount(*form->TreeView14) == ExpectedTreeNodes(book, lfCurrentQuests) &&
            form->Visible();
        form->Free();
        MainFrom = nullptr;
        QApplication::processEvents();
        if (!whole) {
            state.SkipWithError("the window did not start with the whole book in both views");
            break;
        }
    }
    if (state.error_occurred()) {
        return;
    }
    state.counters["ms"] = PerCommandMs(starting, state);
    state.counters["load_ms"] = PerCommandMs(loading, state);
    state.counters["records"] = static_cast<double>(folder.records);
}
BENCHMARK(BM_StartUp)->Apply(WindowSizes);

} // namespace
