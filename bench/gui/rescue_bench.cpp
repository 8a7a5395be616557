// What keeping the rescue copy current costs the window's thread: looking whether the book
// holds work kept nowhere, and starting the child that writes it. The child's own writing is
// left out of the timing (the window goes on meanwhile), but waited for before the next one.

#include "sample_book.h"

#include "app/rescue_writer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

void BM_RescueCopyPause(benchmark::State& state) {
    const auto records = static_cast<std::size_t>(state.range(0));
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("tolvane-rescue-bench-" + std::to_string(records));
    std::filesystem::create_directories(folder);
    const std::string dat = (folder / "TOLVANE.DAT").string();
    GQuestLst book;
    FillSampleBook(book, records, 20261226);
    RescueWriter writer;
    GQuestRec* toggled = book.First->Next;
    WorkMark work;
    for (auto _ : state) {
        state.PauseTiming();
        toggled->Expanded = !toggled->Expanded; // a change kept nowhere yet
        ++work.handChanges;
        state.ResumeTiming();
        writer.Keep(book, dat, true, work);
        state.PauseTiming();
        writer.Finish(book, dat);
        if (book.RescueFile().empty()) {
            state.SkipWithError("no rescue copy was written");
        }
        state.ResumeTiming();
    }
    book.DropRescueFile();
    std::filesystem::remove_all(folder);
    state.counters["records"] = static_cast<double>(records);
}

} // namespace

BENCHMARK(BM_RescueCopyPause)->Arg(5000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
