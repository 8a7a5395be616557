#include "gui_summary_reporter.h"

#include <array>
#include <cstdio>

namespace {

constexpr const char* kSmall = "5000";
constexpr const char* kLarge = "50000";
constexpr double kGrowthTarget = 12.0;
constexpr double kNone = 0.0;

struct Measure {
    const char* label;
    const char* benchmark;
    double ratioTarget; // to the floor, at both sizes; kNone: no floor
    double limitMs;     // at the large size; kNone: no limit
};

constexpr std::array kMeasures = {
    Measure{"FillEntryList, free entries", "BM_FillEntryList/filter_0", 2.0, kNone},
    Measure{"FillEntryList, filed entries", "BM_FillEntryList/filter_1", 2.0, kNone},
    Measure{"FillEntryList, all entries", "BM_FillEntryList/filter_2", 2.0, kNone},
    Measure{"FillQuestTree, current quests", "BM_FillQuestTree/filter_0", 2.0, kNone},
    Measure{"FillQuestTree, completed quests", "BM_FillQuestTree/filter_1", 2.0, kNone},
    Measure{"FillQuestTree, all quests", "BM_FillQuestTree/filter_2", 2.0, kNone},
    Measure{"start-up: load, fills, first show", "BM_StartUp", kNone, 1000.0},
    Measure{"Button11 quest filter current", "BM_QuestFilter/current", kNone, 1000.0},
    Measure{"Button12 quest filter completed", "BM_QuestFilter/completed", kNone, 1000.0},
    Measure{"Button13 quest filter all", "BM_QuestFilter/all", kNone, 1000.0},
    Measure{"Button31 entry filter free", "BM_EntryFilter/free", kNone, 1000.0},
    Measure{"Button32 entry filter filed", "BM_EntryFilter/filed", kNone, 1000.0},
    Measure{"Button33 entry filter all", "BM_EntryFilter/all", kNone, 1000.0},
    Measure{"Button21 new group", "BM_NewGroup", kNone, 1000.0},
    Measure{"Button22 new quest", "BM_NewQuest", kNone, 1000.0},
    Measure{"Button24 file an entry", "BM_FileEntry", kNone, 1000.0},
    Measure{"Button25 unfile an entry", "BM_UnfileEntry", kNone, 1000.0},
    Measure{"Button26 quest status", "BM_QuestStatus", kNone, 1000.0},
    Measure{"Button27 delete an empty group", "BM_DeleteEmptyGroup", kNone, 1000.0},
    Measure{"Button27 delete a quest with entries", "BM_DeleteQuestWithEntries", kNone, 1000.0},
    Measure{"Button10 tree note", "BM_TreeNote", kNone, 1000.0},
    Measure{"Button30 list note", "BM_ListNote", kNone, 1000.0},
    Measure{"Button28 save", "BM_Save", kNone, 1000.0},
    Measure{"Button29 re-read, journal unchanged", "BM_ReRead", kNone, 1000.0},
    Measure{"drop: quest onto another group's quest", "BM_Drop", kNone, 1000.0},
    Measure{"find: keystroke, first letter", "BM_FindKeystroke/first_letter", kNone, 50.0},
    Measure{"find: keystroke, a whole word", "BM_FindKeystroke/last_letter_of_word", kNone, 50.0},
    Measure{"find: keystroke, no match", "BM_FindKeystroke/no_match", kNone, 50.0},
};

std::string TargetText(const Measure& m) {
    char text[48];
    if (m.ratioTarget != kNone) {
        std::snprintf(text, sizeof text, "ratio<=%.0f growth<=%.0f", m.ratioTarget, kGrowthTarget);
    } else {
        std::snprintf(text, sizeof text, "<%.0fms growth<=%.0f", m.limitMs, kGrowthTarget);
    }
    return text;
}

} // namespace

void GuiSummaryReporter::Finalize() {
    benchmark::ConsoleReporter::Finalize();
    std::FILE* out = stdout;
    std::fflush(out);
    std::fprintf(out, "\n%-40s %9s %9s %7s %8s %8s %-22s %4s\n", "measure (ms per run)", "5k",
                 "50k", "growth", "ratio5k", "ratio50k", "target", "met");
    for (const Measure& m : kMeasures) {
        const double small = Counter(m.benchmark, kSmall, "ms");
        const double large = Counter(m.benchmark, kLarge, "ms");
        if (!Present(small) && !Present(large)) {
            continue; // not run: filtered out, or failed
        }
        const double growth = small > 0 ? large / small : kMissing;
        const bool hasFloor = m.ratioTarget != kNone;
        const double ratioSmall = hasFloor ? Counter(m.benchmark, kSmall, "floor_ratio") : kMissing;
        const double ratioLarge = hasFloor ? Counter(m.benchmark, kLarge, "floor_ratio") : kMissing;
        // A comparison with NaN is false: a missing figure never meets its target.
        bool met = growth <= kGrowthTarget;
        if (hasFloor) {
            met = met && ratioSmall <= m.ratioTarget && ratioLarge <= m.ratioTarget;
        }
        if (m.limitMs != kNone) {
            met = met && large < m.limitMs;
        }
        std::fprintf(out, "%-40s %9s %9s %7s %8s %8s %-22s %4s\n", m.label, Cell(small, 2).c_str(),
                     Cell(large, 2).c_str(), Cell(growth, 2).c_str(), Cell(ratioSmall, 2).c_str(),
                     Cell(ratioLarge, 2).c_str(), TargetText(m).c_str(), met ? "yes" : "NO");
    }
    // Every benchmark of a size runs on the same book.
    double smallRecords = kMissing;
    double largeRecords = kMissing;
    for (const std::string& name : Benchmarks()) {
        smallRecords = Present(smallRecords) ? smallRecords : Counter(name, kSmall, "records");
        largeRecords = Present(largeRecords) ? largeRecords : Counter(name, kLarge, "records");
    }
    std::fprintf(out, "books of %s and %s records; growth = time(50k) / time(5k)\n",
                 Cell(smallRecords, 0).c_str(), Cell(largeRecords, 0).c_str());
}
