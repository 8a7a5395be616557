#!/usr/bin/env bash
# Installs what is missing from Debian's packages, builds Tolvane, and then either starts it
# (run [PLACE]: in the current folder, or in the game's folder PLACE) or runs every test (test).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mode="${1:-run}"

# What building and running the program needs; the tests and benchmarks need more.
# qt6-wayland lets the program run on a Wayland-only desktop; qt6-translations-l10n holds Qt's
# own Russian texts; qt6-svg-dev renders the icon.
run_packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
    fonts-dejavu-core fonts-dejavu-extra qt6-wayland qt6-translations-l10n qt6-svg-dev)
# A real window manager (openbox) and a headless Wayland compositor (weston) for the desktop
# tests; the validators and what makes and checks the Debian package; setfacl (acl) for the
# save tests that grant or deny writing by an ACL; man (man-db), which the package test asks
# for each manual page in its language; xmllint, HTML Tidy, and Chromium with
# poppler's PDF tools, which check the exported page as a browser shows and prints it
# (xmllint also checks the AppStream entry's Russian texts); libfuse3 and fuse3, for the file
# system that fails reads on one range, as a failing disk does.
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev libx11-dev clang libclang-rt-14-dev
    xvfb xdotool xauth x11-utils openbox weston qt6ct desktop-file-utils appstream
    dpkg-dev file lintian man-db libsm-dev libice-dev acl libxml2-utils tidy chromium
    poppler-utils libfuse3-dev fuse3)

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
    cmake -S "$here" -B "$dir" -G Ninja "$@" >/dev/null && cmake --build "$dir" --parallel
}

case "$mode" in
run)
    install_missing "${run_packages[@]}"
    build "$here/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTOLVANE_BENCH=OFF
    # In the folder the command was run from, or the game's folder given after "run".
    exec "$here/build/src/app/tolvane" "${@:2}"
    ;;
test)
    install_missing "${run_packages[@]}" "${test_packages[@]}"
    # Each part runs whatever an earlier one found, so that one run tells every failure;
    # the command fails at the end if any part did, naming them. set -e does not reach into
    # a part (it runs left of ||): a part chains its steps with && or returns its status.
    failed=()
    part() { # name, command...
        local name=$1 began=$SECONDS
        shift
        echo "==== $name"
        "$@" || failed+=("$name")
        echo "==== $name: $((SECONDS - began)) s"
    }

    gcc_suite() {
        build "$here/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_WERROR=ON &&
            ctest --test-dir "$here/build-test" --output-on-failure --parallel "$(nproc)"
    }
    part "the test suite (gcc)" gcc_suite

    # The package as the README's "How to build the package" makes it, with warnings as errors:
    # the program alone, a Release build with Debian's hardening flags, checked as the
    # deb_package test checks the test build's and, being hardened, with no hardening tag from
    # lintian.
    package_check() {
        build "$here/build-package" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
            -DTOLVANE_BENCH=OFF -DTOLVANE_HARDENING=ON -DTOLVANE_WERROR=ON &&
            bash "$here/tests/e2e/package_test.sh" cpack "$here/build-package" org.tolvane.Tolvane ON
    }
    part "the package" package_check

    # The whole suite built by clang as well, whose warnings are not all gcc's.
    clang_suite() {
        build "$here/build-clang" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
            -DTOLVANE_WERROR=ON &&
            ctest --test-dir "$here/build-clang" --output-on-failure --parallel "$(nproc)"
    }
    part "the test suite (clang)" clang_suite

    # The whole suite again under AddressSanitizer and UBSan: any error or leak fails a test.
    # Only leaks inside system libraries are suppressed (tests/lsan.supp says which and why).
    sanitizer_suite() {
        build "$here/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_WERROR=ON \
            -DTOLVANE_SANITIZE=ON &&
            ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1 \
                UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
                LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0" \
                ctest --test-dir "$here/build-asan" --output-on-failure --parallel "$(nproc)"
    }
    part "the test suite (AddressSanitizer, UBSan)" sanitizer_suite

    # About a minute of libFuzzer per reader of outside bytes, from its seed corpus. What the
    # run finds is left in build-fuzz/findings/ to be added to the corpus.
    fuzzers() {
        cmake -S "$here" -B "$here/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_CXX_COMPILER=clang++ -DTOLVANE_FUZZ=ON >/dev/null &&
            cmake --build "$here/build-fuzz" --target fuzzers --parallel || return 1
        mkdir -p "$here/build-fuzz/findings"
        # The targets save with fsync on every input: on a disk that bounds them to a few
        # hundred inputs a second, in memory they run five times as many. So their scratch
        # files go to a tmpfs: /dev/shm, else one mounted for the run where we may, else TMPDIR.
        local scratch="${TMPDIR:-/tmp}" fuzz_mount="" target seeds work status=0
        if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "$(stat -f -c %T /dev/shm)" = tmpfs ]; then
            scratch=/dev/shm
        elif fuzz_mount="$(mktemp -d)" && mount -t tmpfs -o size=1g tmpfs "$fuzz_mount" 2>/dev/null; then
            scratch="$fuzz_mount"
        else
            [ -n "$fuzz_mount" ] && rmdir "$fuzz_mount"
            fuzz_mount=""
        fi
        # Seeds as the replay tests take them: each target's corpus and the test fixtures, and
        # for the line splitter the journals too.
        for target in data_file journal text_lines; do
            seeds=("$here/fuzz/corpus/$target" "$here/tests/fixtures")
            [ "$target" = text_lines ] && seeds+=("$here/fuzz/corpus/journal")
            work="$(mktemp -d -p "$scratch")" # the inputs the run adds, and the files the target writes
            mkdir "$work/corpus" "$work/tmp"
            TMPDIR="$work/tmp" "$here/build-fuzz/fuzz/fuzz_$target" -max_total_time=60 \
                -print_final_stats=1 -dict="$here/fuzz/$target.dict" \
                -artifact_prefix="$here/build-fuzz/findings/$target-" \
                "$work/corpus" "${seeds[@]}" || status=1
            rm -rf "$work"
        done
        if [ -n "$fuzz_mount" ]; then
            umount "$fuzz_mount" && rmdir "$fuzz_mount"
        fi
        return "$status"
    }
    part "the fuzzers" fuzzers

    if ((${#failed[@]} > 0)); then
        printf 'Failed: %s\n' "${failed[@]}" >&2
        exit 1
    fi
    echo "Every part passed in $SECONDS s."
    ;;
*)
    echo "usage: $0 run [PLACE] | test" >&2
    exit 2
    ;;
esac
