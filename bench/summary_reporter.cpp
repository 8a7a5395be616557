#include "summary_reporter.h"

#include <array>
#include <cstdio>

namespace {

constexpr const char* kSmall = "5000";
constexpr const char* kLarge = "50000";
constexpr double kSizeFactor = 10.0;
constexpr double kGrowthTarget = 12.0;

struct Measure {
    const char* label;
    const char* benchmark;
    const char* perItem; // ns per record or entry; empty: no growth is judged
    const char* ratio;
    double ratioTarget;
};

constexpr std::array kMeasures = {
    Measure{"load: LoadData / fread", "BM_LoadData", "ns_per_record", "floor_ratio", 3.0},
    Measure{"save without sync: (SaveData - fsync) / fwrite", "BM_SaveData", "nosync_ns_per_record",
            "nosync_ratio", 3.0},
    Measure{"save with sync: SaveData / (fwrite + fsync)", "BM_SaveData", "ns_per_record",
            "floor_ratio", 3.0},
    Measure{"book memory / file size", "BM_BookMemory", "", "mem_ratio", 2.5},
    Measure{"journal into empty book / LoadFromFile", "BM_ReadJournal/into_empty_book",
            "ns_per_entry", "floor_ratio", 4.0},
    Measure{"journal re-read, all held / LoadFromFile", "BM_ReadJournal/into_book_holding_all",
            "ns_per_entry", "floor_ratio", 4.0},
    Measure{"journal, half held / LoadFromFile", "BM_ReadJournal/into_book_holding_half",
            "ns_per_entry", "floor_ratio", 4.0},
};

} // namespace

void SummaryReporter::Finalize() {
    benchmark::ConsoleReporter::Finalize();
    std::FILE* out = stdout;
    std::fflush(out);
    std::fprintf(out, "\n%-48s %10s %10s %8s %8s %8s %8s %5s\n", "measure (ns per item)", "5k",
                 "50k", "growth", "ratio5k", "ratio50k", "target", "met");
    for (const Measure& m : kMeasures) {
        const bool judgesGrowth = *m.perItem != '\0';
        const auto small = judgesGrowth ? Counter(m.benchmark, kSmall, m.perItem) : kMissing;
        const auto large = judgesGrowth ? Counter(m.benchmark, kLarge, m.perItem) : kMissing;
        const auto ratioSmall = Counter(m.benchmark, kSmall, m.ratio);
        const auto ratioLarge = Counter(m.benchmark, kLarge, m.ratio);
        if (!Present(ratioSmall) && !Present(ratioLarge)) {
            continue; // not run: filtered out
        }
        const double growth = small > 0 ? large * kSizeFactor / small : kMissing;
        // A comparison with NaN is false: a missing figure never meets its target.
        const bool ratioMet = ratioSmall <= m.ratioTarget && ratioLarge <= m.ratioTarget;
        const bool growthMet = !judgesGrowth || growth <= kGrowthTarget;
        char target[32];
        if (judgesGrowth) {
            std::snprintf(target, sizeof target, "%.1f; %.0f", m.ratioTarget, kGrowthTarget);
        } else {
            std::snprintf(target, sizeof target, "%.1f", m.ratioTarget);
        }
        std::fprintf(out, "%-48s %10s %10s %8s %8s %8s %8s %5s\n", m.label, Cell(small, 1).c_str(),
                     Cell(large, 1).c_str(), Cell(growth, 2).c_str(), Cell(ratioSmall, 2).c_str(),
                     Cell(ratioLarge, 2).c_str(), target, ratioMet && growthMet ? "yes" : "NO");
    }
    std::fprintf(out, "target: ratio to floor at both sizes; growth = time(50k) / time(5k)\n");
}
