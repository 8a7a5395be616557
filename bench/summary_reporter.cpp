/*
 * Prints the console report and then a table that judges each row of kMeasures by growth between
 * sizes and by ratio to a floor. Finalize looks up the figures by benchmark name, size argument
 * and counter name, so these strings must match what the benchmarks register and set. A row says
 * "yes" only when every growth step and every judged ratio is within its target. The verdict is
 * only printed; nothing here changes the program's exit status.
 */
#include "summary_reporter.h"

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Size {
    const char* arg;
    const char* label;
};

// The order matters: kGrowths holds indexes into this array, the kAt masks use the same positions
// as bits, and the table's columns follow it. A new size needs all of these extended, along with
// both format strings.
constexpr std::array kSizes = {Size{"5000", "5k"}, Size{"50000", "50k"}, Size{"200000", "200k"},
                               Size{"1000000", "1M"}};

// The time for a whole book may grow from one size to the next by at most this much.
struct Growth {
    std::size_t from; // index into kSizes
    std::size_t to;
    double target;
};

// The sizes grow 10 and 4 times, so both targets leave a tenth above linear growth: 10 * 1.1 =
// 11.0 and 4 * 1.1 = 4.4.
constexpr std::array kGrowths = {Growth{0, 1, 11.0}, Growth{1, 2, 4.4}};

// Which sizes a ratio target is judged at, one bit for each of kSizes.
constexpr unsigned kAt50k = 1U << 1;
constexpr unsigned kAt200k = 1U << 2;
constexpr unsigned kAt1M = 1U << 3;
constexpr unsigned kAtAll = 0xF;

struct Measure {
    const char* label;
    const char* benchmark;
    const char* perItem;  // ns per record or entry; empty: no growth is judged
    const char* ratio;    // to the floor of this release
    const char* oldRatio; // to the floor used before; empty: none
    // The highest ratio that still passes, the bound itself included.
    double ratioTarget;
    unsigned judgedAt;
};

constexpr std::array kMeasures = {
    Measure{"load: LoadData / read", "BM_LoadData", "ns_per_record", "floor_ratio",
            "old_floor_ratio", 2.0, kAt50k | kAt200k},
    Measure{"save with syncs / write+fsync+rename+fsync", "BM_SaveData", "ns_per_record",
            "floor_ratio", "old_floor_ratio", 1.3, kAtAll},
    Measure{"save, syncs skipped / write+rename", "BM_SaveData", "nosync_ns_per_record",
            "nosync_ratio", "old_nosync_ratio", 3.0, kAtAll},
    Measure{"book memory / file size", "BM_BookMemory", "", "mem_ratio", "", 2.5, kAt50k | kAt1M},
    Measure{"journal into empty book / read+split", "BM_ReadJournal/into_empty_book",
            "ns_per_entry", "floor_ratio", "old_floor_ratio", 3.0, kAt50k | kAt200k},
    Measure{"journal re-read, all held / read+split", "BM_ReadJournal/into_book_holding_all",
            "ns_per_entry", "floor_ratio", "old_floor_ratio", 3.0, kAt50k | kAt200k},
    Measure{"journal, half held / read+split", "BM_ReadJournal/into_book_holding_half",
            "ns_per_entry", "floor_ratio", "old_floor_ratio", 3.0, kAt50k | kAt200k},
};

double SizeOf(const Size& size) {
    return std::stod(size.arg);
}

} // namespace

void SummaryReporter::Finalize() {
    benchmark::ConsoleReporter::Finalize();
    std::FILE* out = stdout;
    std::fflush(out);
    std::fprintf(out, "\n%-44s %8s %8s %8s %8s %6s %6s  %-23s %-23s %-14s %4s\n",
                 "measure (ns per item)", "5k", "50k", "200k", "1M", "g50k", "g200k",
                 "ratio 5k/50k/200k/1M", "old floor's ratio", "target", "met");
    for (const Measure& m : kMeasures) {
        const bool judgesGrowth = *m.perItem != '\0';
        std::array<double, kSizes.size()> perItem{};
        std::array<double, kSizes.size()> ratio{};
        std::array<double, kSizes.size()> oldRatio{};
        bool present = false;
        for (std::size_t i = 0; i < kSizes.size(); ++i) {
            perItem[i] = judgesGrowth ? Counter(m.benchmark, kSizes[i].arg, m.perItem) : kMissing;
            ratio[i] = Counter(m.benchmark, kSizes[i].arg, m.ratio);
            oldRatio[i] =
                *m.oldRatio != '\0' ? Counter(m.benchmark, kSizes[i].arg, m.oldRatio) : kMissing;
            // The ratio alone decides whether a row is shown, at any one size; a per-item time
            // without a ratio does not bring it up.
            present = present || Present(ratio[i]);
        }
        if (!present) {
            continue; // not run: filtered out
        }
        // A comparison with NaN is false: a missing figure never meets its target.
        bool met = true;
        std::array<double, kGrowths.size()> growth{};
        for (std::size_t g = 0; g < kGrowths.size(); ++g) {
            const Growth& step = kGrowths[g];
            const double factor = SizeOf(kSizes[step.to]) / SizeOf(kSizes[step.from]);
            // Per-item times are scaled back to whole-book times: 100 ns at 5k and 105 ns at 50k
            // give 105 * 10 / 100 = 10.5, within 11.0.
            growth[g] = judgesGrowth ? perItem[step.to] * factor / perItem[step.from] : kMissing;
            // A run that leaves out 5k, 50k or 200k therefore prints "NO" for a measure whose
            // growth is judged, even if its ratios pass.
            met = met && (!judgesGrowth || growth[g] <= step.target);
        }
        std::string ratios;
        std::string oldRatios;
        std::string judged;
        for (std::size_t i = 0; i < kSizes.size(); ++i) {
            ratios += i > 0 ? "/" : "";
            ratios += Cell(ratio[i], 2);
            oldRatios += i > 0 ? "/" : "";
            oldRatios += Cell(oldRatio[i], 2);
            // Ratios at other sizes are printed but leave the verdict alone. For kAt50k | kAt1M
            // the target cell becomes "2.5 50k,1M".
            if ((m.judgedAt & (1U << i)) != 0) {
                met = met && ratio[i] <= m.ratioTarget;
                judged += judged.empty() ? "" : ",";
                judged += kSizes[i].label;
            }
        }
        char target[32];
        std::snprintf(target, sizeof target, "%.1f %s", m.ratioTarget,
                      m.judgedAt == kAtAll ? "all" : judged.c_str());
        std::fprintf(out, "%-44s %8s %8s %8s %8s %6s %6s  %-23s %-23s %-14s %4s\n", m.label,
                     Cell(perItem[0], 1).c_str(), Cell(perItem[1], 1).c_str(),
                     Cell(perItem[2], 1).c_str(), Cell(perItem[3], 1).c_str(),
                     Cell(growth[0], 2).c_str(), Cell(growth[1], 2).c_str(), ratios.c_str(),
                     oldRatios.c_str(), target, met ? "yes" : "NO");
    }
    // The targets come from kGrowths, but the size names here and the g50k and g200k headings are
    // fixed text, to be changed together with its indexes.
    std::fprintf(out,
                 "growth: time(50k) / time(5k), target %.1f; time(200k) / time(50k), target "
                 "%.1f\n",
                 kGrowths[0].target, kGrowths[1].target);
}
