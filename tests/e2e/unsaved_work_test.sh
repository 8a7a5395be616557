#!/usr/bin/env bash
# The installed program on its own Xvfb server, told to end from outside the window: SIGTERM
# and SIGHUP ask the closing question; a second SIGTERM while it is open, and the X server
# going away, leave the unsaved book in TOLVANE.DAT.unsaved, which the next start offers; a
# session manager's save for a logout asks too, and a save that fails cancels the logout.
#
# usage: unsaved_work_test.sh <cmake> <build dir> <bin dir in the prefix> <fixtures>
#                             <e2e_expected_data> <e2e_close_window> <e2e_wait_for_read>
#                             <e2e_session_manager>
# (the last "none" where it could not be built: that part is then skipped, outside CI)
#
# Exit status: 0 passed, 1 failed, 77 skipped (no X server, outside CI).

set -u -o pipefail
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

if [[ $# -ne 8 ]]; then
    echo "usage: $0 <cmake> <build dir> <bin dir> <fixtures> <expected tool> <close tool>" \
        "<read tool> <session manager>" >&2
    exit 2
fi
readonly cmake_cmd=$1 build_dir=$2 bin_subdir=$3 fixtures=$4 expected_tool=$5 close_tool=$6
readonly read_tool=$7 session_tool=$8

# The middle column's buttons, in client coordinates.
readonly column_left=352 column_top=4
readonly button_left=12 button_width=85 button_height=25
readonly save_top=536 reread_top=568

readonly skipped=77
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-e2e-XXXXXX") || exit 1
readonly work run=$work/run
xvfb_pid=
app_pid=
session_pid=
failures=0

cleanup() {
    # The program first: a TERM to it would only ask its question.
    [[ -n $app_pid ]] && kill -KILL "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    stop_process "$xvfb_pid"
    stop_process "$session_pid"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "e2e: interrupted" >&2; exit 1' INT TERM HUP

log() { echo "e2e: $*"; }

fail() {
    echo "e2e: FAIL: $*" >&2
    show_file "program's output" "$work/app.log" >&2
    exit 1
}

rescue_file=$run/TOLVANE.DAT.unsaved

# --- the X server, started anew after each time it is taken away -----------------------

start_xvfb() {
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset \
        3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    xvfb_settled() { [[ -s $work/display ]] || ! kill -0 "$xvfb_pid" 2>/dev/null; }
    wait_until 30 xvfb_settled || no_x_server "Xvfb did not come up within 30 s"
    kill -0 "$xvfb_pid" 2>/dev/null || no_x_server "Xvfb ended at start"
    DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
    export DISPLAY
    xdotool getdisplaygeometry >/dev/null 2>&1 || no_x_server "Xvfb on $DISPLAY does not answer"
    log "Xvfb on $DISPLAY"
}

command -v Xvfb >/dev/null || no_x_server "Xvfb is not installed"
command -v xdotool >/dev/null || no_x_server "xdotool is not installed"
start_xvfb

# --- the installed program and its files ----------------------------------------------

"$cmake_cmd" --install "$build_dir" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
    {
        show_file "cmake --install" "$work/install.log" >&2
        fail "cmake --install $build_dir failed (is the program built?)"
    }
readonly program=$work/prefix/$bin_subdir/tolvane
[[ -x $program ]] || fail "cmake --install put no executable at $program"

mkdir -p "$run" "$work/expect" "$work/home" "$work/runtime" || fail "cannot make folders"
chmod 700 "$work/runtime"
if ! cp "$fixtures/journal-cp1251.htm" "$run/JOURNAL.HTM" ||
    ! cp "$fixtures/group-and-quest.dat" "$run/TOLVANE.DAT" ||
    ! chmod 644 "$run/JOURNAL.HTM" "$run/TOLVANE.DAT"; then
    fail "cannot copy the fixtures"
fi

# The book after each re-read, as the quest book itself writes it; each must differ from the
# one before, or the checks they feed could not fail.
readonly first=$work/expect/first.dat second=$work/expect/second.dat
if ! "$expected_tool" "$fixtures/group-and-quest.dat" "$first" "$fixtures/journal-cp1251.htm" ||
    ! "$expected_tool" "$first" "$second" "$fixtures/journal-worked-example.htm"; then
    fail "e2e_expected_data could not compute the books"
fi
if same_bytes "$first" "$fixtures/group-and-quest.dat" || same_bytes "$second" "$first"; then
    fail "a re-read changes nothing: the checks could not fail"
fi

# A sanitized build checks for leaks at the end. Qt's exit() when the X server goes away leaves
# its objects to the system; the runs that end so check none.
readonly asan_options=${ASAN_OPTIONS:-}
program_asan_options=$asan_options
leaks_left_to_the_system() { program_asan_options=${asan_options:+$asan_options:}detect_leaks=0; }

# Starts the program in the run folder; wants the window named $1 (the main window, or the
# offer of the rescue file before it) to appear.
start_program() {
    (
        cd "$run" &&
            HOME=$work/home XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb \
                ASAN_OPTIONS=$program_asan_options exec "$program"
    ) >"$work/app.log" 2>&1 &
    app_pid=$!
    shown() { program_running && window=$(find_window "$1"); }
    wait_until 60 shown "$1" || {
        program_running || fail "the program ended at start-up"
        visible_windows >&2
        fail "no window named \"$1\" within 60 s of the start"
    }
}

start_main_window() {
    start_program " Tolvane"
    main_window=$window
    # shellcheck disable=SC2034  # all set by the eval
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$main_window")" || fail "no geometry"
    win_x=$X win_y=$Y
}

click_button() { # top [command the click runs under...]
    local x=$((win_x + column_left + button_left + button_width / 2))
    local y=$((win_y + column_top + $1 + button_height / 2))
    shift
    "$@" xdotool mousemove --sync "$x" "$y" click 1 ||
        fail "the click at $x,$y failed or did not take effect"
    # Away again: a --sync move to where the pointer already is waits for a motion that never
    # comes, and the next run clicks the same spot.
    xdotool mousemove 0 0
}

# The re-read, done once the program has read the journal: from there its handler runs to the
# end before the program takes anything else, so that a signal, a session manager's request or
# the X server's end sent next meets the re-read book. (A pause of a fixed length let one
# overtake the click on a loaded machine.)
reread() {
    click_button "$reread_top" "$read_tool" "$run/JOURNAL.HTM" 10
}

wait_for_confirm() {
    confirm_shown() { program_running && confirm_box=$(find_window "Confirm"); }
    wait_until 30 confirm_shown || {
        program_running || fail "the program ended $1 without asking"
        fail "no box named \"Confirm\" within 30 s $1"
    }
}

# Answers the box now shown: Return takes its default, Yes; Escape is No.
answer() {
    if ! xdotool windowfocus "$confirm_box" || ! xdotool key "$1"; then
        fail "xdotool could not press $1"
    fi
}

# Waits for the program's end and checks its exit status.
expect_end() {
    wait_until 30 program_ended || fail "the program still runs 30 s after $2"
    wait "$app_pid"
    local status=$?
    app_pid=
    [[ $status -eq $1 ]] || check_failed "after $2 the program ended with status $status, not $1"
}

# --- SIGTERM and SIGHUP ask the closing question ----------------------------------------

start_main_window
reread
kill -TERM "$app_pid"
wait_for_confirm "on SIGTERM"
log "SIGTERM asks"
answer Return
expect_end 0 "SIGTERM answered Yes"
same_bytes "$run/TOLVANE.DAT" "$first" || check_failed "SIGTERM answered Yes did not save the book"

cp "$fixtures/journal-worked-example.htm" "$run/JOURNAL.HTM" || fail "cannot replace the journal"
start_main_window
reread
kill -HUP "$app_pid"
wait_for_confirm "on SIGHUP"
log "SIGHUP asks"
answer Escape
expect_end 0 "SIGHUP answered No"
same_bytes "$run/TOLVANE.DAT" "$first" || check_failed "SIGHUP answered No changed the data file"
[[ ! -e $rescue_file ]] || check_failed "the answer No left a rescue file"

# --- a second SIGTERM while the question is open ------------------------------------------

start_main_window
reread
kill -TERM "$app_pid"
wait_for_confirm "on SIGTERM"
kill -TERM "$app_pid"
expect_end 143 "a second SIGTERM" # 128 + 15: ended by the signal
same_bytes "$rescue_file" "$second" || check_failed "the second SIGTERM left no rescue file of the book"
same_bytes "$run/TOLVANE.DAT" "$first" || check_failed "the second SIGTERM changed the data file"
log "a second SIGTERM wrote the rescue file"

# --- the next start offers it: No removes it --------------------------------------------

start_program "Confirm"
confirm_box=$window
find_window " Tolvane" >/dev/null && check_failed "the main window showed before the offer"
log "the start offers the rescue file"
answer Escape
shown_main() { program_running && main_window=$(find_window " Tolvane"); }
wait_until 30 shown_main || fail "no main window after the offer was answered No"
[[ ! -e $rescue_file ]] || check_failed "the answer No left the rescue file"
"$close_tool" "$main_window" || fail "could not ask the main window to close"
wait_for_confirm "on closing"
answer Escape
expect_end 0 "closing answered No"

# --- the X server goes away -------------------------------------------------------------

leaks_left_to_the_system
start_main_window
reread
stop_process "$xvfb_pid"
xvfb_pid=
expect_end 1 "the X server went away"
same_bytes "$rescue_file" "$second" || check_failed "the X server's end left no rescue file of the book"
same_bytes "$run/TOLVANE.DAT" "$first" || check_failed "the X server's end changed the data file"
log "the X server's end wrote the rescue file"

start_xvfb
# The offer answered Yes: the book is the rescued one; "Записать" writes it and removes the copy.
readonly restored=$work/expect/restored.dat
"$expected_tool" "$rescue_file" "$restored" || fail "e2e_expected_data could not load the rescue file"
start_program "Confirm" # ends as the X server goes away too
confirm_box=$window
answer Return
wait_until 30 shown_main || fail "no main window after the offer was answered Yes"
same_bytes "$run/TOLVANE.DAT" "$first" || check_failed "restoring changed the data file before a save"
eval "$(xdotool getwindowgeometry --shell "$main_window" | grep -E '^[XY]=')" || fail "no geometry"
win_x=$X win_y=$Y
click_button "$save_top"
wait_until 30 same_bytes "$run/TOLVANE.DAT" "$restored" ||
    check_failed "\"Записать\" after restoring did not write the restored book"
# The save removes the rescue file after the data file is in place and its backup kept.
wait_until 30 absent "$rescue_file" || check_failed "the save after restoring left the rescue file"
log "the answer Yes restored the book and \"Записать\" wrote it"

# Nothing changed since the save: the X server's end leaves no rescue file.
stop_process "$xvfb_pid"
xvfb_pid=
expect_end 1 "the X server went away"
[[ ! -e $rescue_file ]] || check_failed "the X server's end wrote a rescue file of a saved book"
same_bytes "$run/TOLVANE.DAT" "$restored" || check_failed "the X server's end changed the data file"

# --- a session manager's save for a logout -----------------------------------------------

session_checks() {
    start_xvfb
    mkfifo "$work/session.in" || fail "cannot make the session manager's pipe"
    "$session_tool" "$work/session.ids" <"$work/session.in" >"$work/session.out" 2>&1 &
    session_pid=$!
    exec 4>"$work/session.in"
    wait_until 30 test -s "$work/session.ids" || fail "the session manager did not start"
    SESSION_MANAGER=$(cat "$work/session.ids")
    export SESSION_MANAGER
    session_said() { [[ $(grep -c "^$1\$" "$work/session.out") -ge $2 ]]; }
    wait_for_session() {
        wait_until 30 session_said "$1" "$2" || {
            show_file "the session manager's output" "$work/session.out" >&2
            fail "the session manager never heard \"$1\" ($2 times)"
        }
    }

    # The journal the data file was not made from: the re-read changes the book again.
    cp "$fixtures/journal-cp1251.htm" "$run/JOURNAL.HTM" || fail "cannot replace the journal"
    readonly third=$work/expect/third.dat
    "$expected_tool" "$restored" "$third" "$fixtures/journal-cp1251.htm" ||
        fail "e2e_expected_data could not compute the book"
    ! same_bytes "$third" "$restored" || fail "the re-read changes nothing: the check could not fail"

    start_main_window
    wait_for_session registered 1
    reread
    echo save >&4
    wait_for_session interact 1
    wait_for_confirm "on the session's save"
    log "the session's save asks"
    answer Return
    wait_for_session "interact-done cancel=0" 1
    expect_end 0 "the session's save answered Yes"
    same_bytes "$run/TOLVANE.DAT" "$third" || check_failed "the session's save answered Yes did not save"

    # A save that fails keeps the window open and cancels the logout.
    chmod 444 "$run/TOLVANE.DAT" || fail "cannot make the data file read-only"
    start_main_window
    wait_for_session registered 2
    echo save >&4
    wait_for_session interact 2
    wait_for_confirm "on the session's save"
    answer Return
    error_shown() { program_running && confirm_box=$(find_window "Error"); }
    wait_until 30 error_shown || fail "no error box after a save of a read-only data file"
    answer Return
    wait_for_session "interact-done cancel=1" 1
    log "a failed save cancels the logout"
    main_window_open() { program_running && find_window " Tolvane" >/dev/null; }
    holds_for 1 main_window_open || check_failed "the window did not stay open after the failed save"
    echo cancel >&4
    "$close_tool" "$main_window" || fail "could not ask the main window to close"
    wait_for_confirm "on closing"
    answer Escape
    expect_end 0 "closing answered No"
    chmod 644 "$run/TOLVANE.DAT"
}

if [[ $session_tool != none ]]; then
    session_checks
elif [[ ${CI:-} == true ]]; then
    fail "no session manager was built (libsm-dev is missing)"
else
    log "no session manager was built (libsm-dev is missing): its part is skipped"
fi

shopt -s dotglob nullglob
left=("$run"/*)
left=("${left[@]##*/}")
[[ ${left[*]} == "JOURNAL.HTM TOLVANE.DAT TOLVANE.DAT.backups" ]] ||
    check_failed "the working folder holds ${left[*]} (wanted only JOURNAL.HTM, TOLVANE.DAT and its backups)"

if ((failures > 0)); then
    show_file "program's output" "$work/app.log" >&2
    echo "e2e: $failures check(s) failed" >&2
    exit 1
fi
log "passed"
