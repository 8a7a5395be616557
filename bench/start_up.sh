#!/usr/bin/env bash
# The real program's start-up on data files of several sizes, run by hand: under Xvfb, the
# time from starting it to its main window being mapped, and its peak memory (VmHWM) once the
# window is there. Each size is started once untimed (the file and the program then sit in
# the page cache, as on any start but the first after boot), then RUNS times; the medians and
# the spread are printed. Peak memory is also given above the empty book's, as a ratio to the
# size of the data file.
#
# The window is looked for with `xdotool search` in a loop, not with its --sync, which waits
# half a second between its tries; one try takes a few ms, which is the resolution.
#
# Environment: RUNS (default 7), SIZES (records, default "0 50000 200000 1000000"),
# TOLVANE_BENCH_BUILD (a Release build folder, default build-bench beside the sources),
# TOLVANE_BENCH_DIR (where the data files are written, default inside the build folder).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TOLVANE_BENCH_BUILD:-$here/build-bench}"
runs="${RUNS:-7}"
read -r -a sizes <<<"${SIZES:-0 50000 200000 1000000}"

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || {
        echo "start_up.sh: $tool is not installed" >&2
        exit 1
    }
done

if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target tolvane make_sample_data >/dev/null
program="$build/src/app/tolvane"
generator="$build/bench/make_sample_data"

files_dir="${TOLVANE_BENCH_DIR:-$build/bench-files}"
mkdir -p "$files_dir"
work=$(mktemp -d "$files_dir/start-up-XXXXXX")
xvfb_pid="" app_pid=""

stop() { # pid
    local pid=$1
    [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null || return 0
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
cleanup() {
    stop "$app_pid"
    stop "$xvfb_pid"
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 150); do
    [[ -s $work/display ]] && break
    sleep 0.1
done
[[ -s $work/display ]] || {
    echo "start_up.sh: Xvfb did not start: $(cat "$work/xvfb.log")" >&2
    exit 1
}
DISPLAY=":$(tr -d "[:space:]" <"$work/display")"
export DISPLAY
mkdir -p "$work/home" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"

# One start in folder: prints the milliseconds to the window and VmHWM in kB.
start_once() { # folder
    local folder=$1 begin end hwm
    begin=$(date +%s%N)
    (
        cd "$folder" &&
            exec env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY HOME="$work/home" \
                XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
                "$program" "$folder"
    ) >"$work/app.log" 2>&1 &
    app_pid=$!
    until xdotool search --onlyvisible --name '^ Tolvane$' >/dev/null 2>&1; do
        kill -0 "$app_pid" 2>/dev/null || {
            echo "start_up.sh: the program ended before its window showed:" >&2
            cat "$work/app.log" >&2
            exit 1
        }
    done
    end=$(date +%s%N)
    hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$app_pid/status")
    stop "$app_pid"
    app_pid=
    echo "$(((end - begin) / 1000)) $hwm"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%9s %10s %12s %16s %11s %13s %9s\n' records "file MB" "start-up ms" "min-max ms" \
    "VmHWM MB" "above empty" "/ file"
empty_hwm=
for size in "${sizes[@]}"; do
    folder="$work/book-$size"
    mkdir -p "$folder"
    "$generator" "$size" "$folder/TOLVANE.DAT"
    bytes=$(stat -c %s "$folder/TOLVANE.DAT")
    start_once "$folder" >/dev/null
    : >"$work/runs"
    for _ in $(seq "$runs"); do
        start_once "$folder" >>"$work/runs"
    done
    us=$(cut -d' ' -f1 "$work/runs" | median)
    min=$(cut -d' ' -f1 "$work/runs" | sort -n | head -1)
    max=$(cut -d' ' -f1 "$work/runs" | sort -n | tail -1)
    hwm=$(cut -d' ' -f2 "$work/runs" | median)
    [[ -n $empty_hwm ]] || empty_hwm=$hwm
    awk -v records="$size" -v bytes="$bytes" -v us="$us" -v min="$min" -v max="$max" \
        -v hwm="$hwm" -v empty="$empty_hwm" -v base="$([[ $size == "${sizes[0]}" ]] && echo 1)" \
        'BEGIN {
            above = (hwm - empty) * 1024
            ratio = base == 1 ? "-" : sprintf("%.2f", above / bytes)
            printf "%9d %10.1f %12.1f %16s %11.1f %13.1f %9s\n", records, bytes / 1e6, us / 1e3,
                sprintf("%.1f-%.1f", min / 1e3, max / 1e3), hwm * 1024 / 1e6, above / 1e6, ratio
        }'
done
echo "MB = 10^6 bytes; median of $runs starts after one untimed; peak memory above the first"
echo "size's (the empty book's), against the data file's size"
