#!/usr/bin/env bash
# The keys the window binds, as its table of commands spells them, against the keys the
# manual pages' KEYS sections and the guide's table of commands name: every bound key is
# documented in each, and each names no key the window does not bind (Shift+F10, bound by
# the views themselves, aside).
#
# usage: documented_keys_test.sh <command_table.cpp> <tolvane.1> <tolvane.ru.1> <guide.ru.md>
#
# Exit status: 0 passed, 1 failed.

set -u -o pipefail

if [[ $# -ne 4 ]]; then
    echo "usage: $0 <command_table.cpp> <tolvane.1> <tolvane.ru.1> <guide.ru.md>" >&2
    exit 2
fi
readonly table=$1 man_en=$2 man_ru=$3 guide=$4
readonly views_own_keys='Shift+F10'
failures=0

check_failed() {
    echo "documented keys: FAIL: $*" >&2
    failures=$((failures + 1))
}

# One line per key. A row's keys may be wrapped over lines by the formatter.
bound=$(tr '\n' ' ' <"$table" | grep -oP '\.keys\s*=\s*\{[^}]*\}' | grep -oP '"[^"]+"' |
    tr -d '"' | sort -u)
if [[ -z $bound ]]; then
    echo "documented keys: FAIL: no key found in $table" >&2
    exit 1
fi
echo "documented keys: the window binds" $bound

# The lines from the heading that starts a section to the next heading of that level.
section() { # file, heading pattern, next-heading pattern
    awk -v start="$2" -v next_heading="$3" '
        $0 ~ start { inside = 1; next }
        inside && $0 ~ next_heading { exit }
        inside { print }' "$1"
}

# A key's text standing alone: Ctrl+S, but not inside Ctrl+Shift+N; Del, but not Delete.
names_key() { # text, key
    grep -qP "(?<![\\w+])\\Q$2\\E(?![\\w+])" <<<"$1"
}

for doc in "$man_en:^\\.SH KEYS:^\\.SH " "$man_ru:^\\.SH КЛАВИШИ:^\\.SH " \
    "$guide:^## Команды и клавиши\$:^## "; do
    IFS=: read -r file start next_heading <<<"$doc"
    text=$(section "$file" "$start" "$next_heading")
    if [[ -z $text ]]; then
        check_failed "${file##*/} has no section matching '$start'"
        continue
    fi
    while read -r key; do
        names_key "$text" "$key" || check_failed "${file##*/} does not name $key"
    done <<<"$bound"
    while read -r named; do
        [[ -z $named ]] && continue
        grep -qxF -- "$named" <<<"$bound"$'\n'"$views_own_keys" ||
            check_failed "${file##*/} names $named, which the window does not bind"
    done < <(grep -oP '(?<![\w+])(?:(?:Ctrl|Shift|Alt)\+)+(?:[A-Za-z0-9]+)|(?<![\w+])(?:F[0-9]+|Del)(?![\w+])' \
        <<<"$text" | sort -u)
done

if ((failures > 0)); then
    echo "documented keys: $failures check(s) failed" >&2
    exit 1
fi
echo "documented keys: passed"
