# What the end-to-end scripts share; sourced, not run.

# The scripts make a desktop session of their own: an X server, a window manager, the
# program's home and folders. Nothing of the session they were started from may reach the
# program or the tools: a desktop user's session bus would let a desktop portal show the
# folder chooser on the user's own screen instead of the test's X server, the desktop's
# name picks that desktop's platform theme (other dialogs, other keys), and a theme, scale,
# input method or session manager named there changes what the windows do.
unset DBUS_SESSION_BUS_ADDRESS XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP XDG_SESSION_TYPE \
    DESKTOP_SESSION GNOME_DESKTOP_SESSION_ID KDE_FULL_SESSION KDE_SESSION_VERSION \
    SESSION_MANAGER XAUTHORITY WAYLAND_DISPLAY QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE \
    QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR \
    QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI QT_IM_MODULE XMODIFIERS QT_ACCESSIBILITY \
    GTK_USE_PORTAL GDK_BACKEND
# One locale for all, whatever the caller's: UTF-8, since in the C locale the X tools fail
# to convert a window's name from UTF-8 and no window named in Russian is found (the
# chooser, the edit dialog), and English, since in a Russian one Qt names its own boxes in Russian and no
# "Error" or "Confirm" is found. C.UTF-8 is on every Debian system, generated or not.
unset LANGUAGE LC_ALL LC_CTYPE LC_MESSAGES LC_COLLATE LC_NUMERIC LC_TIME LC_MONETARY \
    LC_PAPER LC_NAME LC_ADDRESS LC_TELEPHONE LC_MEASUREMENT LC_IDENTIFICATION
export LANG=C.UTF-8

# Asks a process to end, then kills it when it has not ended within two seconds. The program
# itself takes TERM as a close request and asks its question, so a script that must be rid of
# it kills it with kill_process.
stop_process() { # pid
    local pid=$1
    [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null || return 0
    kill -TERM "$pid" 2>/dev/null
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    kill_process "$pid"
}

kill_process() { # pid
    [[ -n $1 ]] || return 0
    kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    return 0
}

# Runs "$@" every 0.1 s until it succeeds or the seconds have passed.
wait_until() { # seconds command...
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# The single visible window whose whole name matches, printed; fails while there is none.
find_window() { # name
    local ids
    ids=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null) || return 1
    [[ $(wc -l <<<"$ids") -eq 1 ]] || return 1
    echo "$ids"
}

# Fails when "$@" stops succeeding within the seconds: for what must stay so, such as no
# second menu opening behind the first, where there is nothing to wait for.
holds_for() { # seconds command...
    local tenths=$(($1 * 10))
    shift
    while ((tenths-- > 0)); do
        "$@" || return 1
        sleep 0.1
    done
    "$@"
}

# The windows the X server shows, with their names, for a message when one is not found.
visible_windows() {
    local id
    echo "---- visible windows ----"
    for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        echo "$id \"$(xdotool getwindowname "$id" 2>/dev/null)\""
    done
    echo "----"
}

show_file() { # title, file
    [[ -s $2 ]] || return 0
    echo "---- $1 ----"
    cat "$2"
    echo "----"
}

# The following use the sourcing script's $work, $skipped, $app_pid and failures.

# A check whose failure still lets the rest of the run tell something.
check_failed() {
    echo "e2e: FAIL: $*" >&2
    failures=$((failures + 1))
}

no_x_server() {
    echo "e2e: no X server: $*" >&2
    show_file "Xvfb's output" "$work/xvfb.log" >&2
    if [[ ${CI:-} == true ]]; then
        echo "e2e: CI always has one, so this is a failure" >&2
        exit 1
    fi
    echo "e2e: skipped" >&2
    exit "$skipped"
}

program_running() { kill -0 "$app_pid" 2>/dev/null; }
program_ended() { ! program_running; }
same_bytes() { cmp -s "$1" "$2"; }
absent() { [[ ! -e $1 ]]; }
