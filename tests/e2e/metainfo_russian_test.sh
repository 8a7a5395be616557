#!/usr/bin/env bash
# The AppStream entry speaks Russian to a Russian software centre: its summary and every
# paragraph and list item of its description are followed by their Russian text
# (xml:lang="ru"), so that no English one is shown alone.
#
# usage: metainfo_russian_test.sh <metainfo.xml>
# Exit status: 0 passed, 1 failed, 77 skipped (xmllint missing, outside CI).

set -u -o pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: $0 <metainfo.xml>" >&2
    exit 2
fi
readonly metainfo=$1

if ! command -v xmllint >/dev/null; then
    echo "metainfo: xmllint is not installed" >&2
    [[ ${CI:-} == true ]] && exit 1
    exit 77
fi

count() { xmllint --xpath "count($1)" "$metainfo"; }

failures=0
for element in /component/summary /component/description/p /component/description/ul/li; do
    english=$(count "$element[not(@xml:lang)]") || exit 1
    alone=$(count "$element[not(@xml:lang)][not(following-sibling::*[1][self::${element##*/}][@xml:lang='ru'])]") ||
        exit 1
    if [[ $english -eq 0 ]]; then
        echo "metainfo: FAIL: no $element at all" >&2
        failures=$((failures + 1))
    elif [[ $alone -ne 0 ]]; then
        echo "metainfo: FAIL: $alone of $english ${element##*/} without Russian text after it" >&2
        failures=$((failures + 1))
    fi
done
((failures == 0)) || exit 1
echo "metainfo: every text has its Russian one"
