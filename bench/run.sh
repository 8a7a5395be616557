#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them; the last table printed holds each measure's
# time at 5,000, 50,000, 200,000 and 1,000,000 records, its growth from each size to the next,
# and its ratio to its floor, beside the ratio to the floor used before, against the targets.
# Arguments go to the benchmark program, e.g. --benchmark_filter=Journal or --benchmark_repetitions=5.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build-bench"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_WERROR=ON >/dev/null
cmake --build "$build" --target quest_bench >/dev/null

# Files are written beside the build, on the disk a data file would be saved to.
export TOLVANE_BENCH_DIR="${TOLVANE_BENCH_DIR:-$build/bench-files}"
"$build/bench/quest_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true "$@"
