#!/usr/bin/env bash
# The program as `cmake --install` installs it, run on its own Xvfb server and driven with
# xdotool: the window's place and size, "Перечитать" and "Записать" clicked on screen, and
# the closing question answered No.
#
# usage: installed_program_test.sh <cmake> <build dir> <bin dir in the prefix> <fixtures>
#                                  <e2e_expected_data> <e2e_close_window>
#
# Exit status: 0 passed, 1 failed, 77 skipped (no X server, outside CI).

set -u -o pipefail
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

if [[ $# -ne 6 ]]; then
    echo "usage: $0 <cmake> <build dir> <bin dir> <fixtures> <expected tool> <close tool>" >&2
    exit 2
fi
readonly cmake_cmd=$1 build_dir=$2 bin_subdir=$3 fixtures=$4 expected_tool=$5 close_tool=$6

# The window's client area and the middle column's buttons, in client coordinates.
readonly want_left=287 want_top=152 want_width=813 want_height=629
readonly column_left=352 column_top=4
readonly button_left=12 button_width=85 button_height=25
readonly save_top=536 reread_top=568

readonly skipped=77
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-e2e-XXXXXX") || exit 1
readonly work
xvfb_pid=
app_pid=
failures=0

cleanup() {
    kill_process "$app_pid"
    stop_process "$xvfb_pid"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "e2e: interrupted" >&2; exit 1' INT TERM HUP

log() { echo "e2e: $*"; }

visible_windows() {
    local id name
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
        name=$(xdotool getwindowname "$id" 2>/dev/null) && echo "  $id \"$name\""
    done
}

fail() {
    echo "e2e: FAIL: $*" >&2
    show_file "program's output" "$work/app.log" >&2
    if [[ -n ${DISPLAY:-} ]]; then
        echo "visible windows:" >&2
        visible_windows >&2
    fi
    exit 1
}


# Clicks the centre of a middle-column button given by its top in the column.
click_button() {
    local x=$((win_x + column_left + button_left + button_width / 2))
    local y=$((win_y + column_top + $1 + button_height / 2))
    xdotool mousemove --sync "$x" "$y" click 1 || fail "xdotool could not click at $x,$y"
}

# --- the X server ---------------------------------------------------------------------

command -v Xvfb >/dev/null || no_x_server "Xvfb is not installed"
command -v xdotool >/dev/null || no_x_server "xdotool is not installed"

# -displayfd lets the server take a free display number itself and say which; -noreset
# keeps it from resetting, and refusing connections meanwhile, whenever its last client
# (an xdotool call) has gone before the program has connected.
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

# --- the installed program and its files ----------------------------------------------

"$cmake_cmd" --install "$build_dir" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
    {
        show_file "cmake --install" "$work/install.log" >&2
        fail "cmake --install $build_dir failed (is the program built?)"
    }
readonly program=$work/prefix/$bin_subdir/tolvane
[[ -x $program ]] || fail "cmake --install put no executable at $program"

mkdir -p "$work/run" "$work/expect" "$work/home" "$work/runtime" || fail "cannot make folders"
chmod 700 "$work/runtime"
if ! cp "$fixtures/journal-cp1251.htm" "$work/run/JOURNAL.HTM" ||
    ! cp "$fixtures/group-and-quest.dat" "$work/run/TOLVANE.DAT" ||
    ! chmod 644 "$work/run/JOURNAL.HTM" "$work/run/TOLVANE.DAT"; then
    fail "cannot copy the fixtures"
fi

# What "Записать" must write after "Перечитать", and what a wrong save at closing would
# write after the journal has been replaced; each must differ from what the file already
# holds, or the check it feeds could not fail.
readonly reread=$work/expect/reread.dat unsaved=$work/expect/unsaved.dat
"$expected_tool" "$fixtures/group-and-quest.dat" "$reread" "$fixtures/journal-cp1251.htm" ||
    fail "e2e_expected_data could not compute the saved file"
"$expected_tool" "$reread" "$unsaved" "$fixtures/journal-worked-example.htm" ||
    fail "e2e_expected_data could not compute the unsaved file"
! same_bytes "$reread" "$fixtures/group-and-quest.dat" ||
    fail "the journal adds nothing to the data file: the save could not be told apart"
! same_bytes "$unsaved" "$reread" ||
    fail "the second journal changes nothing: a save at closing could not be told apart"

# --- start-up -------------------------------------------------------------------------

(
    cd "$work/run" &&
        HOME=$work/home XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb exec "$program"
) >"$work/app.log" 2>&1 &
app_pid=$!

main_window_shown() { program_running && main_window=$(find_window " Tolvane"); }
wait_until 60 main_window_shown || {
    program_running || fail "the program ended at start-up"
    visible_windows >&2
    fail "no window named \" Tolvane\" within 60 s"
}
log "main window $main_window"

# Qt may still move the window once after mapping it; give it a moment to settle.
read_geometry() {
    # shellcheck disable=SC2034  # all set by the eval; local so that none leaks out
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$main_window")" || return 1
    win_x=$X win_y=$Y win_width=$WIDTH win_height=$HEIGHT
}
geometry_as_wanted() {
    read_geometry &&
        [[ $win_x -eq $want_left && $win_y -eq $want_top &&
            $win_width -eq $want_width && $win_height -eq $want_height ]]
}
if wait_until 30 geometry_as_wanted; then
    log "client area ${win_width}x${win_height} at $win_x,$win_y"
else
    read_geometry || fail "cannot read the window's geometry"
    check_failed "client area ${win_width}x${win_height} at $win_x,$win_y;" \
        "wanted ${want_width}x${want_height} at $want_left,$want_top"
fi

# --- "Перечитать", then "Записать" ----------------------------------------------------

same_bytes "$work/run/TOLVANE.DAT" "$fixtures/group-and-quest.dat" ||
    fail "the data file changed before anything was saved"
click_button "$reread_top"
click_button "$save_top"
if wait_until 30 same_bytes "$work/run/TOLVANE.DAT" "$reread"; then
    log "\"Записать\" after \"Перечитать\" wrote the expected $(wc -c <"$reread") bytes"
elif same_bytes "$work/run/TOLVANE.DAT" "$fixtures/group-and-quest.dat"; then
    fail "the data file is unchanged 30 s after \"Перечитать\" and \"Записать\""
else
    cmp "$work/run/TOLVANE.DAT" "$reread" >&2
    fail "the data file written differs from the quest book's own"
fi

# A change that is never saved: the book now differs from the file.
cp "$fixtures/journal-worked-example.htm" "$work/run/JOURNAL.HTM" || fail "cannot replace the journal"
click_button "$reread_top"

# --- closing, answered No -------------------------------------------------------------

"$close_tool" "$main_window" || fail "could not ask the main window to close"
confirm_shown() { program_running && confirm_box=$(find_window "Confirm"); }
wait_until 30 confirm_shown || {
    program_running || fail "the program ended on closing without asking"
    fail "no box named \"Confirm\" within 30 s of closing"
}
log "closing asks (box $confirm_box)"
find_window " Tolvane" >/dev/null || check_failed "the main window went away before the answer"

if ! xdotool windowfocus "$confirm_box" || ! xdotool key Escape; then
    fail "xdotool could not press Escape in the box"
fi
wait_until 30 program_ended || fail "the program still runs 30 s after the answer No"
wait "$app_pid"
status=$?
app_pid=
[[ $status -eq 0 ]] || check_failed "the program ended with status $status"
log "the program ended with status $status"

if same_bytes "$work/run/TOLVANE.DAT" "$reread"; then
    log "the answer No left the data file as last saved"
elif same_bytes "$work/run/TOLVANE.DAT" "$unsaved"; then
    check_failed "the answer No saved the data file all the same"
else
    check_failed "the data file changed after the answer No"
fi

# The program writes the data file and nothing else, and leaves no temporary file behind.
shopt -s dotglob nullglob
left=("$work"/run/*)
left=("${left[@]##*/}")
[[ ${left[*]} == "JOURNAL.HTM TOLVANE.DAT TOLVANE.DAT.backups" ]] ||
    check_failed "the working folder holds ${left[*]} (wanted only JOURNAL.HTM, TOLVANE.DAT and its backups)"
kept=("$work"/run/TOLVANE.DAT.backups/*)
kept=("${kept[@]##*/}")
((${#kept[@]} > 0)) || check_failed "the saves kept no backup of the data file they replaced"
for name in "${kept[@]}"; do
    [[ $name =~ ^TOLVANE-[0-9]{4}(-[0-9]{2}){5}(-[1-9][0-9]*)?\.DAT$ ]] ||
        check_failed "the backup folder holds $name, which is no backup's name"
done

if ((failures > 0)); then
    show_file "program's output" "$work/app.log" >&2
    echo "e2e: $failures check(s) failed" >&2
    exit 1
fi
log "passed"
