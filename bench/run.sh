#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them; the last table printed holds each measure's
# ratio to its floor and its growth from 5,000 to 50,000 against the targets. Arguments go to
# the benchmark program, e.g. --benchmark_filter=Journal or --benchmark_repetitions=5.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build-bench"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_WERROR=ON >/dev/null
cmake --build "$build" --target quest_bench >/dev/null

# Files are written beside the build, on the disk a data file would be saved to.
export TOLVANE_BENCH_DIR="${TOLVANE_BENCH_DIR:-$build/bench-files}"
"$build/bench/quest_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true "$@"
