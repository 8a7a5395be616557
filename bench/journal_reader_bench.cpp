// The journal reader against its floor: reading the same file and cutting it into lines.

#include "bench_folder.h"
#include "book_sizes.h"
#include "honest_floors.h"
#include "sample_book.h"
#include "stopwatch.h"

#include "core/text_lines.h"
#include "core/trim.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <unordered_set>

namespace {

constexpr std::uint32_t kSeed = 1251;

struct SampleJournalFile {
    std::string path;
    std::size_t size = 0;
    std::size_t lines = 0; // as the line list cuts the file
    std::vector<SampleEntry> entries;
    std::size_t distinctTexts = 0; // the journal entries a read leaves in the book
};

const SampleJournalFile& JournalOf(std::size_t entries) {
    static std::map<std::size_t, SampleJournalFile> files;
    auto [it, added] = files.try_emplace(entries);
    if (added) {
        SampleJournalFile& journal = it->second;
        journal.entries = SampleEntries(entries, kSeed);
        journal.path = BenchFolder::Get().File("journal-" + std::to_string(entries) + ".htm");
        const std::string bytes = SampleJournal(journal.entries);
        std::ofstream(journal.path, std::ios::binary) << bytes;
        journal.size = bytes.size();
        TStringList lines;
        lines.SetText(bytes);
        journal.lines = lines.Count();
        std::unordered_set<std::string> texts;
        for (const SampleEntry& entry : journal.entries) {
            const GQuestRec cleaned("", Trim(entry.textLine), qkFreeEntry);
            if (!cleaned.Text.empty()) {
                texts.emplace(cleaned.Text);
            }
        }
        journal.distinctTexts = texts.size();
    }
    return it->second;
}

std::size_t EntryRecords(const GQuestLst& book) {
    std::size_t count = 0;
    for (const GQuestRec* rec = book.First; rec != nullptr; rec = rec->Next) {
        count += rec->Kind == qkFreeEntry || rec->Kind == qkFiledEntry ? 1 : 0;
    }
    return count;
}

enum class BookBefore {
    Empty,     // the head alone
    Holding,   // every entry of the journal, a third filed: the everyday re-read
    FirstHalf, // the first half of the journal, some filed: the game has written more since
};

void BM_ReadJournal(benchmark::State& state, BookBefore before) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    const SampleJournalFile& journal = JournalOf(entries);
    const std::vector<SampleEntry> firstHalf(
        journal.entries.begin(), journal.entries.begin() + static_cast<long>(entries / 2));

    // A re-read of a book that holds every entry changes nothing but the marks, so one book
    // serves every iteration; the others are made afresh, outside the timing.
    GQuestLst holding;
    if (before == BookBefore::Holding) {
        FillSampleBook(holding, journal.entries, kSeed);
    }
    double read = 0;
    double floor = 0;
    double oldFloor = 0; // the line list's own LoadFromFile, kept beside for a release
    ReadBuffer buffer(journal.size);
    for (auto _ : state) {
        std::size_t floorLines = 0;
        floor += SecondsOf([&] { floorLines = ReadAndSplitLines(journal.path, buffer).size(); });
        oldFloor += SecondsOf([&] {
            TStringList lines;
            lines.LoadFromFile(journal.path);
            benchmark::DoNotOptimize(lines.Count());
        });
        if (floorLines != journal.lines) {
            state.SkipWithError("the floor cut the journal into other lines than the list");
            break;
        }
        std::unique_ptr<GQuestLst> fresh;
        GQuestLst* book = &holding;
        if (before != BookBefore::Holding) {
            fresh = std::make_unique<GQuestLst>();
            if (before == BookBefore::FirstHalf) {
                FillSampleBook(*fresh, firstHalf, kSeed);
            }
            book = fresh.get();
        }
        const double seconds = SecondsOf([&] { book->ReadJournal(journal.path); });
        state.SetIterationTime(seconds);
        read += seconds;
        if (EntryRecords(*book) != journal.distinctTexts) {
            state.SkipWithError("the read left a different number of entries in the book");
            break;
        }
    }
    if (state.error_occurred()) {
        return;
    }
    state.counters["ns_per_entry"] =
        read * 1e9 / static_cast<double>(state.iterations()) / static_cast<double>(entries);
    state.counters["floor_ratio"] = read / floor;
    state.counters["old_floor_ratio"] = read / oldFloor;
}
BENCHMARK_CAPTURE(BM_ReadJournal, into_empty_book, BookBefore::Empty)->Apply(BookSizes);
BENCHMARK_CAPTURE(BM_ReadJournal, into_empty_book, BookBefore::Empty)->Apply(LargestBook);
BENCHMARK_CAPTURE(BM_ReadJournal, into_book_holding_all, BookBefore::Holding)->Apply(BookSizes);
BENCHMARK_CAPTURE(BM_ReadJournal, into_book_holding_all, BookBefore::Holding)->Apply(LargestBook);
BENCHMARK_CAPTURE(BM_ReadJournal, into_book_holding_half, BookBefore::FirstHalf)->Apply(BookSizes);
BENCHMARK_CAPTURE(BM_ReadJournal, into_book_holding_half, BookBefore::FirstHalf)
    ->Apply(LargestBook);

} // namespace
