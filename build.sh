#!/usr/bin/env bash
# Installs what is missing from Debian's packages, builds Tolvane, and then either starts it
# in the current folder (run) or runs every test (test).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mode="${1:-run}"

# What building and running needs; the test run needs a little more.
run_packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libx11-dev
    libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core fonts-dejavu-extra)
test_packages=(clang libclang-rt-14-dev xvfb xdotool xauth x11-utils libsm-dev libice-dev)

install_missing() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    ((${#missing[@]} == 0)) && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

build() { # build-dir, cmake options...
    local dir="$1"
    shift
    cmake -S "$here" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" --parallel
}

case "$mode" in
run)
    install_missing "${run_packages[@]}"
    build "$here/build" -DCMAKE_BUILD_TYPE=Release
    # In the folder the command was run from: that is where the journal and data file are.
    exec "$here/build/src/app/tolvane"
    ;;
test)
    install_missing "${run_packages[@]}" "${test_packages[@]}"
    build "$here/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_WERROR=ON
    ctest --test-dir "$here/build-test" --output-on-failure --parallel "$(nproc)"

    # The whole suite again under AddressSanitizer and UBSan: any error or leak fails a test.
    # Only leaks inside system libraries are suppressed (tests/lsan.supp says which and why).
    build "$here/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_WERROR=ON -DTOLVANE_SANITIZE=ON
    ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1 \
        UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0" \
        ctest --test-dir "$here/build-asan" --output-on-failure --parallel "$(nproc)"

    # About a minute of libFuzzer per reader of outside bytes, from its seed corpus. What the
    # run finds is left in build-fuzz/findings/ to be added to the corpus.
    cmake -S "$here" -B "$here/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ -DTOLVANE_FUZZ=ON >/dev/null
    cmake --build "$here/build-fuzz" --target fuzzers --parallel
    mkdir -p "$here/build-fuzz/findings"
    # Seeds as the replay tests take them: each target's corpus and the test fixtures, and
    # for the line splitter the journals too.
    for target in data_file journal text_lines; do
        seeds=("$here/fuzz/corpus/$target" "$here/tests/fixtures")
        [ "$target" = text_lines ] && seeds+=("$here/fuzz/corpus/journal")
        work="$(mktemp -d)" # the inputs the run adds, and the files the target writes
        mkdir "$work/corpus" "$work/tmp"
        TMPDIR="$work/tmp" "$here/build-fuzz/fuzz/fuzz_$target" -max_total_time=60 \
            -print_final_stats=1 -dict="$here/fuzz/$target.dict" \
            -artifact_prefix="$here/build-fuzz/findings/$target-" \
            "$work/corpus" "${seeds[@]}"
        rm -rf "$work"
    done
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
