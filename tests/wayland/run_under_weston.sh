#!/usr/bin/env bash
# Runs a test program on its own headless weston, as on a Wayland-only desktop (no X display).
#
# usage: run_under_weston.sh <test program> [arguments...]
# Exit status: the program's; 77 skipped (no weston, outside CI).

set -u -o pipefail
readonly skipped=77
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-weston-XXXXXX") || exit 1
chmod 700 "$work"
weston_pid=
cleanup() {
    [[ -n $weston_pid ]] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

no_compositor() {
    echo "weston: $*" >&2
    [[ -s $work/weston.log ]] && cat "$work/weston.log" >&2
    if [[ ${CI:-} == true ]]; then
        echo "CI always has one, so this is a failure" >&2
        exit 1
    fi
    exit "$skipped"
}

command -v weston >/dev/null || no_compositor "not installed"
XDG_RUNTIME_DIR=$work weston --backend=headless-backend.so --socket=wayland-test \
    --width=1366 --height=768 --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
    [[ -S $work/wayland-test ]] && break
    kill -0 "$weston_pid" 2>/dev/null || no_compositor "ended at start"
    sleep 0.1
done
[[ -S $work/wayland-test ]] || no_compositor "no socket within 10 s"

# Under the leak checker: libwayland-client and Qt's Wayland plugin, unloaded by then, leave
# allocations at exit that it cannot attribute; the window's own code is leak-checked by the
# same tests on the offscreen platform.
if [[ -n ${ASAN_OPTIONS:-} ]]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
fi
env -u DISPLAY XDG_RUNTIME_DIR="$work" WAYLAND_DISPLAY=wayland-test QT_QPA_PLATFORM=wayland "$@"
