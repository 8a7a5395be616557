#!/usr/bin/env bash
# Builds the window benchmarks (Release) and runs them; the last table printed holds each
# measure at 5,000, 50,000 and 200,000 records, its growth, its ratio to its floor and whether
# it meets its targets. Arguments go to the benchmark program, e.g. --benchmark_filter=Fill or
# --benchmark_repetitions=3.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$here/build-guibench"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_WERROR=ON >/dev/null
cmake --build "$build" --target gui_bench >/dev/null

# The data files are written beside the build, on the disk a user's would be saved to.
export TOLVANE_BENCH_DIR="${TOLVANE_BENCH_DIR:-$build/bench-files}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
"$build/bench/gui/gui_bench" "$@"
