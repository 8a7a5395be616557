// The status line's recount on the sample books: one walk of the chain counting kinds, with a
// group's quests among them, and the line's text made. It runs after every command and on
// every selection in the tree. Beside it, what telling "Не записано" costs once a branch was
// opened by hand: the book compared with what was saved.

#include "sample_window.h"
#include "stopwatch.h"

#include "app/status_line.h"

#include <vector>

namespace {

const GQuestRec* MiddleGroup(const GQuestLst& book) {
    std::vector<const GQuestRec*> groups;
    for (const GQuestRec* rec = book.First; rec != nullptr; rec = rec->Next) {
        if (rec->Kind == qkGroup) {
            groups.push_back(rec);
        }
    }
    return groups.empty() ? nullptr : groups[groups.size() / 2];
}

void BM_StatusLineRecount(benchmark::State& state) {
    const SampleWindow window(static_cast<std::size_t>(state.range(0)));
    const GQuestLst& book = window.Book();
    const GQuestRec* group = MiddleGroup(book);
    const Census census = CensusOf(book);
    double total = 0;
    for (auto _ : state) {
        std::string text;
        BookCounts counts;
        const double seconds = SecondsOf([&] {
            counts = CountBook(book);
            text = StatusLineText(counts, group, false, false);
        });
        benchmark::DoNotOptimize(text);
        state.SetIterationTime(seconds);
        total += seconds;
        if (counts.quests.quests != census.quests ||
            counts.entries != census.freeEntries + census.filedEntries ||
            counts.freeEntries != census.freeEntries || counts.OfGroup(*group).quests == 0) {
            state.SkipWithError("the recount differs from the book");
            break;
        }
    }
    if (state.error_occurred()) {
        return;
    }
    state.counters["ms"] = PerCommandMs(total, state);
    state.counters["records"] = static_cast<double>(window.Folder().records);
}
BENCHMARK(BM_StatusLineRecount)->Apply(WindowSizes);

} // namespace
