#!/usr/bin/env bash
# The Debian package as `cpack -G DEB` makes it from the build folder: lintian finds no error
# or warning in it, its dependencies come from the libraries the program links (and never
# from Qt's test library) plus the fonts and Qt's translations, and it holds the program with
# its launcher, AppStream entry, manual pages in English and Russian, the Russian guide, every
# icon at its size and the scalable icon. A build folder made with Debian's hardening flags
# (TOLVANE_HARDENING=ON, the package's own build) must also leave lintian no hardening tag to
# report, not even an informational one.
#
# usage: package_test.sh <cpack> <build dir> <application id> <hardened: ON|OFF>
#
# Exit status: 0 passed, 1 failed, 77 skipped (a packaging tool missing, outside CI).

set -u -o pipefail

if [[ $# -ne 4 ]]; then
    echo "usage: $0 <cpack> <build dir> <application id> <hardened: ON|OFF>" >&2
    exit 2
fi
readonly cpack_cmd=$1 build_dir=$2 app_id=$3 hardened=$4

for tool in lintian dpkg-shlibdeps file appstreamcli man; do
    if ! command -v "$tool" >/dev/null; then
        echo "package: $tool is not installed" >&2
        [[ ${CI:-} == true ]] && exit 1
        exit 77
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-package-XXXXXX") || exit 1
readonly work
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "package: FAIL: $*" >&2
    exit 1
}

check_failed() {
    echo "package: FAIL: $*" >&2
    failures=$((failures + 1))
}

# Made in a folder of its own, so that the build folder's own packages are left alone.
"$cpack_cmd" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    {
        cat "$work/cpack.log" >&2
        fail "cpack could not make the package"
    }
shopt -s nullglob
debs=("$work"/*.deb)
[[ ${#debs[@]} -eq 1 ]] || fail "cpack made ${#debs[@]} packages, wanted one"
readonly deb=${debs[0]}
echo "package: ${deb##*/}, $(stat -c %s "$deb") bytes"

# Run as root, lintian says on standard error that it would rather not be: not about the package.
lintian --fail-on error,warning --pedantic --display-info "$deb" 2>&1 |
    grep -v '^running with root privileges is not recommended!$' >"$work/lintian.log"
status=${PIPESTATUS[0]}
cat "$work/lintian.log"
[[ $status -eq 0 ]] || check_failed "lintian reports an error or warning (status $status)"
if [[ $hardened == ON ]] && grep -q ' hardening-' "$work/lintian.log"; then
    check_failed "the program lacks a hardening feature lintian looks for"
fi

depends=$(dpkg-deb --field "$deb" Depends) || fail "the package has no Depends field"
echo "package: Depends: $depends"
for wanted in 'libc6 ' 'libqt6core6 ' 'libqt6widgets6 ' 'fonts-dejavu-core, ' 'fonts-dejavu-extra, ' \
    'qt6-translations-l10n, '; do
    [[ "$depends, " == *"$wanted"* ]] || check_failed "the package does not depend on $wanted"
done
[[ $depends != *libqt6test6* ]] || check_failed "the program links Qt's test library"

dpkg-deb --extract "$deb" "$work/root" || fail "cannot unpack the package"
for path in usr/bin/tolvane "usr/share/applications/$app_id.desktop" \
    "usr/share/metainfo/$app_id.metainfo.xml" usr/share/man/man1/tolvane.1.gz \
    usr/share/man/ru/man1/tolvane.1.gz usr/share/doc/tolvane/guide.ru.md.gz \
    usr/share/doc/tolvane/copyright usr/share/doc/tolvane/changelog.Debian.gz; do
    [[ -s $work/root/$path ]] || check_failed "the package holds no $path"
done

# Each manual page as man shows it to a reader of its language, and the guide as text a
# Russian reader's terminal shows: UTF-8 throughout, each with its keys. (man looks in a
# language's own folder only along MANPATH, not along a folder given by -M.)
show_page() { # language
    LC_ALL=C.UTF-8 MANWIDTH=80 MANPATH=$work/root/usr/share/man man --warnings -L "$1" tolvane
}
for page in "en:KEYS:Ctrl+Shift+O" "ru:КЛАВИШИ:Ctrl+Shift+O"; do
    IFS=: read -r language heading key <<<"$page"
    shown=$(show_page "$language" 2>"$work/man.err") || check_failed "man -L $language tolvane fails"
    [[ ! -s $work/man.err ]] || check_failed "man -L $language: $(cat "$work/man.err")"
    [[ $shown == *"$heading"* && $shown == *"$key"* ]] ||
        check_failed "man -L $language shows no $heading section with $key"
done
[[ $(show_page ru 2>/dev/null) != "$(show_page en 2>/dev/null)" ]] ||
    check_failed "man -L ru shows the English page"
guide=$work/root/usr/share/doc/tolvane/guide.ru.md.gz
if ! gzip --test "$guide" 2>/dev/null; then
    check_failed "the guide is not gzip data"
elif ! zcat "$guide" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1; then
    check_failed "the guide is not UTF-8"
elif ! zcat "$guide" | grep -q '^## Команды и клавиши$'; then
    check_failed "the guide has no section of commands and keys"
fi
for size in 16 32 48 64 128 256; do
    icon=$work/root/usr/share/icons/hicolor/${size}x${size}/apps/tolvane.png
    if [[ ! -s $icon ]]; then
        check_failed "the package holds no ${size} x ${size} icon"
    elif [[ $(file --brief "$icon") != "PNG image data, $size x $size,"* ]]; then
        check_failed "the ${size} x ${size} icon is $(file --brief "$icon")"
    fi
done
icon=$work/root/usr/share/icons/hicolor/scalable/apps/tolvane.svg
if [[ ! -s $icon ]]; then
    check_failed "the package holds no scalable icon"
elif [[ $(file --brief "$icon") != "SVG Scalable Vector Graphics image"* ]]; then
    check_failed "the scalable icon is $(file --brief "$icon")"
fi

# The AppStream entry as installed, beside the launcher it names.
appstreamcli validate-tree --no-net --strict "$work/root" ||
    check_failed "appstreamcli finds fault with the installed AppStream entry"

if ((failures > 0)); then
    echo "package: $failures check(s) failed" >&2
    exit 1
fi
echo "package: passed"
