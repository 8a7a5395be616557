#!/usr/bin/env bash
# Installs what is missing from Debian's packages, builds Tolvane, and then either starts it
# in the current folder (run) or runs every test (test).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mode="${1:-run}"

# What building and running needs; the test run needs a little more.
run_packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core fonts-dejavu-extra)
test_packages=(clang libclang-rt-14-dev xvfb xdotool xauth x11-utils)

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
    program="$here/build/src/app/tolvane"
    if [ ! -x "$program" ]; then
        echo "Built the quest book and its tests; the main window is not there yet." >&2
        exit 1
    fi
    exec "$program"
    ;;
test)
    install_missing "${run_packages[@]}" "${test_packages[@]}"
    build "$here/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_WERROR=ON
    ctest --test-dir "$here/build-test" --output-on-failure --parallel "$(nproc)"
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
