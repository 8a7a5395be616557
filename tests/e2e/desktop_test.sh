#!/usr/bin/env bash
# The installed program on a Linux desktop, driven from outside with xdotool: started from
# another folder with a folder or a journal, with a bad place, with no place (the chooser and
# the remembered folder), on screens of four sizes (the last smaller than the window) with and
# without a window manager (openbox), started in a game folder not the remembered one, a
# folder named in Windows-1251 (started in, as PLACE, remembered), a FIFO as the settings
# file, the edit dialog's place and minimise under the window manager, Y and N on the closing
# question, keypad Enter; the list's context menu by the Menu key, Shift+F10 and a right click,
# each opening one menu; and --help, --version, a bad option and a bad place with no display
# (also with QT_QPA_PLATFORM=xcb). The window's class is the one its launcher names.
#
# usage: desktop_test.sh <cmake> <build dir> <bin dir in the prefix> <fixtures> <e2e_close_window>
# Exit status: 0 passed, 1 failed, 77 skipped (no X server or no openbox, outside CI).

set -u -o pipefail
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

if [[ $# -ne 5 ]]; then
    echo "usage: $0 <cmake> <build dir> <bin dir> <fixtures> <close tool>" >&2
    exit 2
fi
readonly cmake_cmd=$1 build_dir=$2 bin_subdir=$3 fixtures=$4 close_tool=$5
readonly skipped=77

work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-desktop-XXXXXX") || exit 1
readonly work
xvfb_pid= wm_pid= app_pid= weston_pid=
failures=0

cleanup() {
    kill_process "$app_pid"
    stop_process "$weston_pid"
    stop_process "$wm_pid"
    stop_process "$xvfb_pid"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "desktop: interrupted" >&2; exit 1' INT TERM HUP

log() { echo "desktop: $*"; }
check_failed() {
    echo "desktop: FAIL: $*" >&2
    [[ -s $work/app.log ]] && { echo "---- program's output ----" && cat "$work/app.log"; } >&2
    failures=$((failures + 1))
}
fail() {
    check_failed "$@"
    exit 1
}
skip() {
    echo "desktop: $*" >&2
    if [[ ${CI:-} == true ]]; then
        echo "desktop: CI always has it, so this is a failure" >&2
        exit 1
    fi
    exit "$skipped"
}

# --- the installed program, and what it is given -------------------------------------

"$cmake_cmd" --install "$build_dir" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install $build_dir failed: $(cat "$work/install.log")"
readonly program=$work/prefix/$bin_subdir/tolvane
[[ -x $program ]] || fail "cmake --install put no executable at $program"

mkdir -p "$work/home" "$work/config" "$work/runtime" "$work/elsewhere" || fail "cannot make folders"
chmod 700 "$work/runtime"
readonly settings=$work/config/Tolvane/Tolvane.conf

# A fresh game folder holding the journal and the sample data file.
new_game() { # folder
    rm -rf "$1" && mkdir -p "$1" &&
        cp "$fixtures/journal-cp1251.htm" "$1/JOURNAL.HTM" &&
        cp "$fixtures/group-and-quest.dat" "$1/TOLVANE.DAT" || fail "cannot make $1"
}

# Runs the program in the background: working folder, then its arguments.
start() {
    local folder=$1
    shift
    (
        cd "$folder" &&
            exec env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY HOME="$work/home" \
                XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" "$program" "$@"
    ) >"$work/app.log" 2>&1 &
    app_pid=$!
}
running() { kill -0 "$app_pid" 2>/dev/null; }
ended() { ! running; }
# The program's status once it has ended, within seconds.
status_after() { # seconds
    wait_until "$1" ended || return 124
    wait "$app_pid"
    local status=$?
    app_pid=
    return "$status"
}

wait_window() { # variable name, window name, seconds
    local found
    found_window() { running && found=$(find_window "$1"); }
    wait_until "$2" found_window "$1" || {
        running || echo "desktop: the program has ended" >&2
        visible_windows >&2
        return 1
    }
    echo "$found"
}

# Client area and frame of a window: sets cx cy cw ch (client) and fx fy fw fh (outer frame).
# (xwininfo, since xdotool counts a window manager's frame offset twice.)
read_geometry() { # window
    local info extents left=0 right=0 top=0 bottom=0
    info=$(xwininfo -id "$1" 2>/dev/null) || return 1
    cx=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    cy=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    cw=$(sed -n 's/.*Width: *//p' <<<"$info")
    ch=$(sed -n 's/.*Height: *//p' <<<"$info")
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
    [[ -n $extents ]] && IFS=, read -r left right top bottom <<<"$extents"
    fx=$((cx - left)) fy=$((cy - top)) fw=$((cw + left + right)) fh=$((ch + top + bottom))
}

press() { # window, keys...
    local window=$1
    shift
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers --delay 30 "$@"
}

# Closes the main window through the window system and answers the question with a key.
close_answering() { # main window, key (y or n)
    "$close_tool" "$1" || return 1
    local box
    box=$(wait_window "Confirm" 30) || return 1
    press "$box" "$2"
}

# --- no display: --help, --version, a bad option --------------------------------------

no_display() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" \
    XDG_CONFIG_HOME="$work/config" "$program" "$@"; }
out=$(no_display --help 2>&1)
[[ $? -eq 0 && $out == *"tolvane ["* ]] || check_failed "--help without a display: $out"
out=$(no_display --version 2>&1)
[[ $? -eq 0 && $out =~ ^tolvane\ [0-9]+\.[0-9]+\.[0-9]+$ ]] ||
    check_failed "--version without a display: $out"
out=$(no_display --no-such-option 2>&1 >/dev/null)
[[ $? -eq 2 && $out == *"no-such-option"* && $out == *"tolvane ["* ]] ||
    check_failed "a bad option: status and usage: $out"
out=$(no_display "$work/missing" 2>&1 >/dev/null)
[[ $? -eq 2 && $out == *"$work/missing"* ]] || check_failed "a missing place without a display: $out"
# X11 asked for by name, and no X server: the place is still refused, not Qt's abort.
out=$(QT_QPA_PLATFORM=xcb env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" \
    XDG_CONFIG_HOME="$work/config" "$program" "$work/missing" 2>&1 >/dev/null)
[[ $? -eq 2 && $out == "tolvane: "*"$work/missing" ]] ||
    check_failed "a missing place with QT_QPA_PLATFORM=xcb and no display: $out"
log "--help, --version, a bad option and a bad place without a display"

# --- the X server and the window manager ----------------------------------------------

command -v Xvfb >/dev/null || skip "Xvfb is not installed"
command -v xdotool >/dev/null || skip "xdotool is not installed"
command -v xprop >/dev/null || skip "xprop is not installed"
command -v xwininfo >/dev/null || skip "xwininfo is not installed"
command -v openbox >/dev/null || skip "openbox is not installed"

start_x() { # width, height, with window manager (wm or nowm)
    kill_process "$app_pid"
    stop_process "$wm_pid"
    stop_process "$xvfb_pid"
    app_pid= wm_pid= xvfb_pid=
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 "$1x$2x24" -dpi 96 -nolisten tcp -noreset \
        3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    settled() { [[ -s $work/display ]] || ! kill -0 "$xvfb_pid" 2>/dev/null; }
    wait_until 30 settled && kill -0 "$xvfb_pid" 2>/dev/null ||
        skip "no X server: $(cat "$work/xvfb.log")"
    DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
    export DISPLAY
    if [[ $3 == wm ]]; then
        HOME=$work/home openbox --sm-disable >"$work/openbox.log" 2>&1 &
        wm_pid=$!
        wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
        wait_until 30 wm_up || fail "openbox did not start: $(cat "$work/openbox.log")"
    fi
}

# --- places on the command line -------------------------------------------------------

start_x 1280 1024 nowm
new_game "$work/game"

start "$work/elsewhere" "$work/missing-folder"
box=$(wait_window "Error" 30) || check_failed "no error box for a missing place"
[[ -n ${box:-} ]] && press "$box" Return
status_after 30
status=$?
[[ $status -eq 2 ]] || check_failed "a missing place ended with status $status (wanted 2)"
grep -q "$work/missing-folder" "$work/app.log" || check_failed "the message does not name the place"
touch "$work/game/notes.txt"
start "$work/elsewhere" "$work/game/notes.txt"
box=$(wait_window "Error" 30) && press "$box" Return
status_after 30
status=$?
[[ $status -eq 2 ]] || check_failed "a file that is neither ended with status $status (wanted 2)"
rm "$work/game/notes.txt"
[[ -z $(ls -A "$work/elsewhere") && ! -e $settings ]] ||
    check_failed "a bad place wrote something: $(ls -A "$work/elsewhere") $(cat "$settings" 2>/dev/null)"
log "a bad place: error box, status 2, nothing written"

# "Перечитать" and "Записать" are clicked; the data file must change in the game's folder.
reread_and_save() { # main window
    read_geometry "$1"
    xdotool mousemove --sync $((cx + 352 + 12 + 42)) $((cy + 4 + 568 + 12)) click 1
    xdotool mousemove --sync $((cx + 352 + 12 + 42)) $((cy + 4 + 536 + 12)) click 1
}
saved_in() { ! cmp -s "$1/TOLVANE.DAT" "$fixtures/group-and-quest.dat"; }

for place in "$work/game" "$work/game/JOURNAL.HTM" "$work/game/TOLVANE.DAT"; do
    new_game "$work/game"
    start "$work/elsewhere" "$place"
    main=$(wait_window " Tolvane" 60) || {
        check_failed "no main window for $place"
        continue
    }
    reread_and_save "$main"
    wait_until 30 saved_in "$work/game" ||
        check_failed "started with $place: the save did not reach the game's folder"
    close_answering "$main" n || check_failed "no closing question"
    status_after 30 || check_failed "started with $place: status $?"
done
[[ -z $(ls -A "$work/elsewhere") ]] || check_failed "the working folder was written to"
grep -qx "GameFolder=$work/game" "$settings" || check_failed "the place given is not remembered"
log "a folder, its journal or its data file on the command line: the game's folder is used"

# --- no place: the chooser, the remembered folder, cancelling -------------------------

rm -rf "$work/config"/*
new_game "$work/game"
start "$work/elsewhere"
chooser=$(wait_window "Выберите папку игры" 60) || fail "no folder chooser from an empty folder"
press "$chooser" ctrl+a
xdotool type --delay 20 "$work/game"
press "$chooser" Return
main=$(wait_window " Tolvane" 60) || fail "no main window after choosing the folder"
reread_and_save "$main"
wait_until 30 saved_in "$work/game" || check_failed "the chosen folder is not the one used"
close_answering "$main" n
status_after 30 || check_failed "status $? after the chooser"
grep -qx "GameFolder=$work/game" "$settings" || check_failed "the chosen folder is not remembered"
log "the chooser: the folder chosen is used and remembered"

new_game "$work/game"
start "$work/elsewhere"
main=$(wait_window " Tolvane" 60) || fail "no main window with a remembered folder"
find_window "Выберите папку игры" >/dev/null && check_failed "the chooser asked for a remembered folder"
# A dock pairs the window with its launcher by the class in WM_CLASS (the second string).
window_class=$(xprop -id "$main" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = ".*", "\(.*\)"$/\1/p')
launcher_class=$(sed -n 's/^StartupWMClass=//p' "$work/prefix"/share/applications/*.desktop)
[[ -n $window_class && $window_class == "$launcher_class" ]] ||
    check_failed "the window's class '$window_class' is not the launcher's '$launcher_class'"
reread_and_save "$main"
wait_until 30 saved_in "$work/game" || check_failed "the remembered folder is not the one used"
close_answering "$main" n
status_after 30
log "the remembered folder is used without asking"

rm -rf "$work/game"
start "$work/elsewhere"
chooser=$(wait_window "Выберите папку игры" 60) ||
    fail "no chooser when the remembered folder has gone"
press "$chooser" Escape
main=$(wait_window " Tolvane" 60) || fail "no main window after cancelling the chooser"
read_geometry "$main"
xdotool mousemove --sync $((cx + 352 + 12 + 42)) $((cy + 4 + 536 + 12)) click 1
wait_until 30 test -e "$work/elsewhere/TOLVANE.DAT" ||
    check_failed "after cancelling, the save did not go to the working folder"
close_answering "$main" n
status_after 30
rm -f "$work/elsewhere/TOLVANE.DAT"
log "cancelling the chooser keeps the working folder"

# --- a folder named in Windows-1251, a settings file that is a FIFO --------------------

# "Игра" in Windows-1251, as an archive made on Windows names the folder: no UTF-8 name.
readonly cp1251_game=$work/$'\xC8\xE3\xF0\xE0'
new_game "$work/game"
new_game "$cp1251_game"
printf '[General]\nGameFolder=%s\n' "$work/game" >"$settings"
cp "$settings" "$work/settings-before"
start "$cp1251_game"
main=$(wait_window " Tolvane" 60) || fail "no main window started inside a Windows-1251 folder"
reread_and_save "$main"
wait_until 30 saved_in "$cp1251_game" ||
    check_failed "started inside a Windows-1251 folder: the save did not reach it"
close_answering "$main" n
status_after 30 || check_failed "started inside a Windows-1251 folder: status $?"
saved_in "$work/game" && check_failed "started inside a Windows-1251 folder, the remembered one was saved"
cmp -s "$settings" "$work/settings-before" ||
    check_failed "started inside a Windows-1251 folder, the settings were written: $(cat "$settings")"

new_game "$cp1251_game"
start "$work/elsewhere" "$cp1251_game"
main=$(wait_window " Tolvane" 60) || fail "no main window for a Windows-1251 folder as PLACE"
reread_and_save "$main"
wait_until 30 saved_in "$cp1251_game" || check_failed "a Windows-1251 PLACE: the save did not reach it"
close_answering "$main" n
status_after 30 || check_failed "a Windows-1251 PLACE: status $?"
# Remembered by its bytes: the next start from elsewhere goes there without asking.
new_game "$cp1251_game"
start "$work/elsewhere"
main=$(wait_window " Tolvane" 60) || fail "no main window with a Windows-1251 folder remembered"
find_window "Выберите папку игры" >/dev/null && check_failed "the chooser asked for a Windows-1251 folder"
reread_and_save "$main"
wait_until 30 saved_in "$cp1251_game" ||
    check_failed "the remembered Windows-1251 folder is not the one used"
close_answering "$main" n
status_after 30
[[ -z $(ls -A "$work/elsewhere") ]] || check_failed "the working folder was written to"
log "a Windows-1251 folder: started in it, as PLACE and remembered, the program works there"

rm -f "$settings" && mkfifo "$settings" || fail "cannot make a FIFO as the settings file"
new_game "$work/game"
start "$work/game"
main=$(wait_window " Tolvane" 60) || fail "no main window with a FIFO as the settings file"
close_answering "$main" n
status_after 30 || check_failed "a FIFO as the settings file: status $?"
new_game "$work/other"
start "$work/elsewhere" "$work/other"
main=$(wait_window " Tolvane" 60) || fail "no main window for a PLACE with a FIFO as the settings file"
close_answering "$main" n
status_after 30 || check_failed "a PLACE with a FIFO as the settings file: status $?"
[[ -p $settings ]] || check_failed "the FIFO settings file was replaced"
rm -f "$settings"
log "a FIFO as the settings file: ignored, the window comes"

# --- the window's place on four screens, with and without a window manager ------------

# Where the frame must stand: the designed place where it fits, else moved as little as
# possible, else at the area's start (the frame's size comes from the run itself).
expected_place() { # screen width, height, frame width, height: prints x y
    local sw=$1 sh=$2 w=$3 h=$4 x=287 y=152
    if ((w >= sw)); then x=0; elif ((x + w > sw)); then x=$((sw - w)); fi
    if ((h >= sh)); then y=0; elif ((y + h > sh)); then y=$((sh - h)); fi
    echo "$x $y"
}
new_game "$work/game"
# Each run below starts in the game's folder, which is not the remembered one: nothing may be
# written, the setting neither.
new_game "$work/other"
printf '[General]\nGameFolder=%s\n' "$work/other" >"$settings"
cp "$settings" "$work/settings-before"
# The last screen is smaller than the window's frame both ways.
for screen in 1920x1080 1366x768 1024x720 800x600; do
    for manager in nowm wm; do
        start_x "${screen%x*}" "${screen#*x}" "$manager"
        start "$work/game"
        main=$(wait_window " Tolvane" 60) || {
            check_failed "$screen $manager: no main window"
            continue
        }
        placed() {
            read_geometry "$main"
            # under a window manager, wait for the frame
            [[ $manager == nowm || $fw -gt $cw ]] || return 1
            read -r want_x want_y < <(expected_place "${screen%x*}" "${screen#*x}" "$fw" "$fh")
            [[ $fx -eq $want_x && $fy -eq $want_y && $cw -eq 813 && $ch -eq 629 ]]
        }
        if wait_until 30 placed; then
            log "$screen $manager: frame ${fw}x${fh} at $fx,$fy"
        else
            check_failed "$screen $manager: frame ${fw}x${fh} at $fx,$fy, client ${cw}x${ch};" \
                "wanted the frame at ${want_x:-?},${want_y:-?}"
        fi

        if [[ $manager == wm && $screen == 1920x1080 ]]; then
            # The edit dialog: centred over the main window's frame, no minimise.
            read_geometry "$main"
            main_fx=$fx main_fy=$fy main_fw=$fw main_fh=$fh
            xdotool mousemove --sync $((cx + 352 + 12 + 42)) $((cy + 4 + 28 + 10)) click 1
            dialog=$(wait_window " Новая группа" 30) || check_failed "no edit dialog"
            if [[ -n ${dialog:-} ]]; then
                centred() {
                    read_geometry "$dialog"
                    [[ $fw -gt $cw ]] &&
                        ((fx == main_fx + (main_fw - fw) / 2 && fy == main_fy + (main_fh - fh) / 2))
                }
                wait_until 30 centred || check_failed "dialog frame ${fw}x${fh} at $fx,$fy; main" \
                    "frame ${main_fw}x${main_fh} at $main_fx,$main_fy"
                # No minimise of its own: openbox, which offers it to every window, minimises
                # the window the dialog belongs to with it, and brings both back together.
                map_state() { xwininfo -id "$1" | sed -n 's/.*Map State: *//p'; }
                xdotool windowminimize --sync "$dialog" 2>/dev/null
                both_hidden() { [[ $(map_state "$dialog") != IsViewable && $(map_state "$main") != IsViewable ]]; }
                wait_until 30 both_hidden ||
                    check_failed "minimising the dialog left the main window shown, blocked"
                xdotool windowactivate "$main" 2>/dev/null
                both_shown() { [[ $(map_state "$dialog") == IsViewable && $(map_state "$main") == IsViewable ]]; }
                wait_until 30 both_shown || check_failed "the dialog did not come back with the main window"
                xprop -id "$dialog" WM_TRANSIENT_FOR | grep -q "$(printf '0x%x' "$main")" ||
                    check_failed "the dialog does not belong to the main window"
                # Keypad Enter from the date field saves, as Enter does.
                press "$dialog" g r o u p shift+Tab KP_Enter
                wait_until 30 bash -c "! xdotool search --onlyvisible --name '^ Новая группа\$' >/dev/null" ||
                    check_failed "keypad Enter did not close the dialog"
                log "the dialog: centred over the frame at $fx,$fy, minimised only with the main window, keypad Enter saves"
            fi
        fi
        # Y saves at closing, N does not: the book differs from the file after the dialog.
        if [[ $manager == wm ]]; then
            before=$(md5sum <"$work/game/TOLVANE.DAT")
            answer=$([[ $screen == 1920x1080 ]] && echo y || echo n)
            if [[ $answer == n ]]; then # a change the answer must not save
                read_geometry "$main"
                xdotool mousemove --sync $((cx + 352 + 12 + 42)) $((cy + 4 + 568 + 12)) click 1
            fi
            close_answering "$main" "$answer" || check_failed "$screen: no closing question"
            status_after 30 || check_failed "$screen: status $? after closing"
            after=$(md5sum <"$work/game/TOLVANE.DAT")
            if [[ $answer == y && $before == "$after" ]]; then
                check_failed "Y at the closing question saved nothing"
            elif [[ $answer == n && $before != "$after" ]]; then
                check_failed "N at the closing question saved"
            fi
        else
            kill_process "$app_pid"
            app_pid=
        fi
    done
done
log "the closing question answers Y (saved) and N (not saved)"
cmp -s "$settings" "$work/settings-before" ||
    check_failed "started in a game folder, the settings were written: $(cat "$settings")"
log "started in a game folder that is not the remembered one: the settings stay as they were"

# --- the list's context menu on X11: the Menu key, Shift+F10, a right click -------------

# The program's visible windows: the main window, and a menu while one is open.
shown_windows() { xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l; }
# Asks for the menu, sees one open, closes it with Esc, and sees none left behind it.
menu_opens_once() { # how asked, command...
    local how=$1 base
    shift
    base=$(shown_windows)
    "$@"
    menu_up() { [[ $(shown_windows) -eq $((base + 1)) ]]; }
    menu_gone() { [[ $(shown_windows) -eq $base ]]; }
    wait_until 30 menu_up || {
        check_failed "$how: no menu ($(shown_windows) windows, $base before)"
        return
    }
    holds_for 1 menu_up || check_failed "$how: $(shown_windows) windows, $base before: more than one menu"
    xdotool key Escape
    wait_until 30 menu_gone || check_failed "$how: a window stayed after Esc"
    holds_for 1 menu_gone || check_failed "$how: another menu opened behind the first"
}
right_click_list() {
    read_geometry "$main"
    xdotool mousemove --sync $((cx + 464 + 8 + 100)) $((cy + 4 + 40 + 8)) click 3
}

start_x 1280 1024 wm
new_game "$work/game"
start "$work/game"
if main=$(wait_window " Tolvane" 60); then
    menu_opens_once "the Menu key" press "$main" Menu
    menu_opens_once "Shift+F10" press "$main" shift+F10
    menu_opens_once "a right click" right_click_list
    # Chosen by the keyboard, as a player without a mouse does: Up from the top wraps round
    # to the last item (Экспорт), and one more is Записать.
    rm -f "$work/game/TOLVANE.DAT"
    windows_before=$(shown_windows)
    press "$main" Menu
    list_menu_up() { [[ $(shown_windows) -eq $((windows_before + 1)) ]]; }
    wait_until 30 list_menu_up || check_failed "the Menu key opened no menu to choose from"
    xdotool key --delay 100 Up Up Return
    wait_until 30 test -e "$work/game/TOLVANE.DAT" ||
        check_failed "Записать chosen in the list's menu saved nothing"
    close_answering "$main" n || check_failed "no closing question after the menus"
    status_after 30 || check_failed "status $? after the menus"
    log "the list's menu opens once by the Menu key, Shift+F10 and a right click; Записать in it saves"
else
    check_failed "no main window for the context menus"
fi

# --- a Wayland session with XWayland: the window goes to X, which honours its place ------

if command -v weston >/dev/null; then
    start_x 1920 1080 nowm
    mkdir -p "$work/wayland" && chmod 700 "$work/wayland"
    XDG_RUNTIME_DIR=$work/wayland weston --backend=headless-backend.so --socket=wayland-0 \
        --idle-time=0 >"$work/weston.log" 2>&1 &
    weston_pid=$!
    wait_until 30 test -S "$work/wayland/wayland-0" || check_failed "weston did not start"
    (
        cd "$work/game" &&
            exec env -u QT_QPA_PLATFORM HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
                XDG_RUNTIME_DIR="$work/wayland" WAYLAND_DISPLAY=wayland-0 XDG_SESSION_TYPE=wayland \
                "$program"
    ) >"$work/app.log" 2>&1 &
    app_pid=$!
    if main=$(wait_window " Tolvane" 60); then
        read_geometry "$main"
        [[ $fx -eq 287 && $fy -eq 152 ]] || check_failed "on XWayland: the window at $fx,$fy"
        log "a Wayland session with an X display: the window is on X at $fx,$fy"
    else
        check_failed "a Wayland session with an X display: no window on X"
    fi
    kill_process "$app_pid"
    app_pid=
    stop_process "$weston_pid"
fi

if ((failures > 0)); then
    echo "desktop: $failures check(s) failed" >&2
    exit 1
fi
log "passed"
