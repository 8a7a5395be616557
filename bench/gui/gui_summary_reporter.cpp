/*
 * Prints a verdict table after the console report. Finalize runs when the benchmarks are over,
 * walks a fixed table of measures and asks the collecting base class for each one's figures by
 * benchmark name, size and counter name. From these it derives the growth between sizes, compares
 * growth, floor ratios and time limits with the row's targets, and prints one line ending in yes
 * or NO. The figures come from the counters ms, floor_ratio and records, so a benchmark has to set
 * those names to be judged here.
 */
#include "gui_summary_reporter.h"

#include <array>
#include <cstdio>
#include <string>

namespace {

// Sizes are text because Counter takes them so; they have to match the Arg values the benchmarks
// are registered with, such as 5000 in WindowSizes.
constexpr const char* kSmall = "5000";
constexpr const char* kLarge = "50000";
constexpr const char* kLargest = "200000";
constexpr const char* kHuge = "1000000";     // the commands only
// Ten times the records may take at most eleven times the time, which is linear growth and a tenth
// over; likewise four times the records may take 4.4 times.
constexpr double kGrowthTarget = 11.0;       // from 5,000 records to 50,000
constexpr double kLargestGrowthTarget = 4.4; // from 50,000 records to 200,000
// Compared exactly with !=, so a real target or limit cannot be 0.
constexpr double kNone = 0.0;

struct Measure {
    const char* label;
    const char* benchmark;
    double ratioTarget;         // to the floor, at both sizes; kNone: no floor
    double limitMs;             // at 200,000 records; kNone: no limit
    double hugeLimitMs = kNone; // at 1,000,000 records, where it is run
};

// A command's limits: a quarter of a second at 200,000 records, a second at 1,000,000.
constexpr double kCommandMs = 250.0;
constexpr double kHugeCommandMs = 1000.0;

// Rows print in this order. The second string is the benchmark's name without its size, and a row
// whose name matches no result is left out of the table without a word.
constexpr std::array kMeasures = {
    Measure{"FillEntryList, free entries", "BM_FillEntryList/filter_0", 1.5, kNone},
    Measure{"FillEntryList, filed entries", "BM_FillEntryList/filter_1", 1.5, kNone},
    Measure{"FillEntryList, all entries", "BM_FillEntryList/filter_2", 1.5, kNone},
    Measure{"FillQuestTree, current quests", "BM_FillQuestTree/filter_0", 1.5, kNone},
    Measure{"FillQuestTree, completed quests", "BM_FillQuestTree/filter_1", 1.5, kNone},
    Measure{"FillQuestTree, all quests", "BM_FillQuestTree/filter_2", 1.5, kNone},
    Measure{"start-up: load, fills, first show", "BM_StartUp", kNone, 500.0},
    Measure{"Button11 quest filter current", "BM_QuestFilter/current", kNone, kCommandMs,
            kHugeCommandMs},
    Measure{"Button12 quest filter completed", "BM_QuestFilter/completed", kNone, kCommandMs,
            kHugeCommandMs},
    Measure{"Button13 quest filter all", "BM_QuestFilter/all", kNone, kCommandMs, kHugeCommandMs},
    Measure{"Button31 entry filter free", "BM_EntryFilter/free", kNone, kCommandMs, kHugeCommandMs},
    Measure{"Button32 entry filter filed", "BM_EntryFilter/filed", kNone, kCommandMs,
            kHugeCommandMs},
    Measure{"Button33 entry filter all", "BM_EntryFilter/all", kNone, kCommandMs, kHugeCommandMs},
    Measure{"Button21 new group", "BM_NewGroup", kNone, kCommandMs, kHugeCommandMs},
    Measure{"Button22 new quest", "BM_NewQuest", kNone, kCommandMs, kHugeCommandMs},
    Measure{"Button24 file an entry", "BM_FileEntry", kNone, kCommandMs, kHugeCommandMs},
    Measure{"Button25 unfile an entry", "BM_UnfileEntry", kNone, kCommandMs, kHugeCommandMs},
    Measure{"Button26 quest status", "BM_QuestStatus", kNone, kCommandMs, kHugeCommandMs},
    Measure{"Button27 delete an empty group", "BM_DeleteEmptyGroup", kNone, kCommandMs,
            kHugeCommandMs},
    Measure{"Button27 delete a quest with entries", "BM_DeleteQuestWithEntries", kNone, kCommandMs,
            kHugeCommandMs},
    Measure{"Button10 tree note", "BM_TreeNote", kNone, kCommandMs, kHugeCommandMs},
    Measure{"Button30 list note", "BM_ListNote", kNone, kCommandMs, kHugeCommandMs},
    // The save and the re-read are judged against their floors (bench/run.sh).
    Measure{"Button28 save", "BM_Save", kNone, 500.0, kNone},
    Measure{"Button29 re-read, journal unchanged", "BM_ReRead", kNone, 500.0, kNone},
    Measure{"drop: quest onto another group's quest", "BM_Drop", kNone, kCommandMs, kHugeCommandMs},
    Measure{"find: keystroke, first letter", "BM_FindKeystroke/first_letter", kNone, 50.0},
    Measure{"find: keystroke, a whole word", "BM_FindKeystroke/last_letter_of_word", kNone, 50.0},
    Measure{"find: keystroke, no match", "BM_FindKeystroke/no_match", kNone, 50.0},
    Measure{"status line: recount", "BM_StatusLineRecount", kNone, 5.0},
    Measure{"chooser: open, every quest listed", "BM_ChooserOpens", kNone, 500.0},
    Measure{"chooser: keystroke, first letter", "BM_ChooserKeystroke/first_letter", kNone, 50.0},
    Measure{"chooser: keystroke, a whole word", "BM_ChooserKeystroke/last_letter_of_word", kNone,
            50.0},
    Measure{"chooser: keystroke, no match", "BM_ChooserKeystroke/no_match", kNone, 50.0},
};

// Shows the ratio target if the row has one, else the time limit; every row of kMeasures sets
// exactly one of the two. With limits of 250 and 1000 the second time format overwrites the first
// and gives <250/1000ms 200k/1M, 19 characters for a column of 20.
std::string TargetText(const Measure& m) {
    char text[48];
    if (m.ratioTarget != kNone) {
        std::snprintf(text, sizeof text, "ratio<=%.1f", m.ratioTarget);
    } else {
        std::snprintf(text, sizeof text, "<%.0fms at 200k", m.limitMs);
        if (m.hugeLimitMs != kNone) {
            std::snprintf(text, sizeof text, "<%.0f/%.0fms 200k/1M", m.limitMs, m.hugeLimitMs);
        }
    }
    return text;
}

} // namespace

void GuiSummaryReporter::Finalize() {
    benchmark::ConsoleReporter::Finalize();
    std::FILE* out = stdout;
    std::fflush(out);
    std::fprintf(out, "\n%-40s %9s %9s %9s %9s %6s %6s %-17s %-20s %4s\n", "measure (ms per run)",
                 "5k", "50k", "200k", "1M", "g50k", "g200k", "ratio 5k/50k/200k", "target", "met");
    for (const Measure& m : kMeasures) {
        const double small = Counter(m.benchmark, kSmall, "ms");
        const double large = Counter(m.benchmark, kLarge, "ms");
        const double largest = Counter(m.benchmark, kLargest, "ms");
        const double huge = Counter(m.benchmark, kHuge, "ms");
        // The 1,000,000 size is not asked about: a run of that size alone gives no growth to
        // judge, so it gets no row.
        if (!Present(small) && !Present(large) && !Present(largest)) {
            continue; // not run: filtered out, or failed
        }
        // Times of 2, 21 and 90 ms give growths of 10.5 and 4.29, both within target; 95 ms at the
        // last size would give 4.52 and NO. A zero or missing divisor makes the growth missing
        // too.
        const double growth = small > 0 ? large / small : kMissing;
        const double largestGrowth = large > 0 ? largest / large : kMissing;
        // A comparison with NaN is false: a missing figure never meets its target.
        bool met = growth <= kGrowthTarget && largestGrowth <= kLargestGrowthTarget;
        std::string ratios = "-";
        if (m.ratioTarget != kNone) {
            ratios.clear();
            // The ratio must hold at each of the three sizes: 1.20, 1.35 and 1.60 against 1.5
            // leave met false, and no later step sets it back to true.
            for (const char* size : {kSmall, kLarge, kLargest}) {
                const double ratio = Counter(m.benchmark, size, "floor_ratio");
                met = met && ratio <= m.ratioTarget;
                ratios += ratios.empty() ? "" : "/";
                ratios += Cell(ratio, 2);
            }
        }
        if (m.limitMs != kNone) {
            // Strictly below: exactly 250 ms does not meet a limit of 250.
            met = met && largest < m.limitMs;
        }
        // Not run at 1,000,000 records (filtered out) judges only the sizes that were.
        if (m.hugeLimitMs != kNone && Present(huge)) {
            met = met && huge < m.hugeLimitMs;
        }
        std::fprintf(out, "%-40s %9s %9s %9s %9s %6s %6s %-17s %-20s %4s\n", m.label,
                     Cell(small, 2).c_str(), Cell(large, 2).c_str(), Cell(largest, 2).c_str(),
                     Cell(huge, 2).c_str(), Cell(growth, 2).c_str(), Cell(largestGrowth, 2).c_str(),
                     ratios.c_str(), TargetText(m).c_str(), met ? "yes" : "NO");
    }
    // Every benchmark of a size runs on the same book.
    std::string books;
    for (const char* size : {kSmall, kLarge, kLargest, kHuge}) {
        double records = kMissing;
        // The first benchmark with a record count for this size supplies it, and later names are
        // then not looked up. If none ran at this size, records stays missing.
        for (const std::string& name : Benchmarks()) {
            records = Present(records) ? records : Counter(name, size, "records");
        }
        books += books.empty() ? "" : ", ";
        books += Cell(records, 0);
    }
    std::fprintf(out,
                 "books of %s records; growth: time(50k) / time(5k), target %.1f; "
                 "time(200k) / time(50k), target %.1f\n",
                 books.c_str(), kGrowthTarget, kLargestGrowthTarget);
}
