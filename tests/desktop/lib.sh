# Shared helpers for the tests that drive the real program on a real X server.
# Each test sources this file: it starts its own Xvfb with openbox and stops them on exit.
set -eu

GLIMMERWICK=$(readlink -f "${1:?usage: test_x.sh path/to/glimmerwick}")
WORK=$(mktemp -d)
SCREEN_SIZE=${SCREEN_SIZE:-1024x768}

cleanup() {
    [ -n "${APP_PID:-}" ] && kill "$APP_PID" 2>/dev/null || true
    [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null || true
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    /usr/bin/import -display "$DISPLAY" -window root "$WORK/failure.png" 2>/dev/null && \
        cp "$WORK/failure.png" "/tmp/$(basename "$0" .sh)-failure.png" && echo "screenshot: /tmp/$(basename "$0" .sh)-failure.png" >&2
    exit 1
}

start_x() {
    exec 9> "$WORK/displayfd"
    Xvfb -displayfd 9 -screen 0 "${SCREEN_SIZE}x24" -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$WORK/displayfd" ] && break
        sleep 0.05
    done
    DISPLAY=":$(head -n1 "$WORK/displayfd")"
    export DISPLAY
    openbox >"$WORK/openbox.log" 2>&1 &
    WM_PID=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
        sleep 0.05
    done
    fail "openbox did not start"
}

# start_app: starts the program in APP_DIR (default: the current folder).
start_app() {
    unset QT_QPA_PLATFORM
    (cd "${APP_DIR:-$PWD}" && exec "$GLIMMERWICK") >"$WORK/app.log" 2>&1 &
    APP_PID=$!
}

# wait_window TITLE: waits until a visible window with exactly that title exists; prints its id.
wait_window() {
    for _ in $(seq 200); do
        for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
            echo "$id"
            return 0
        done
        sleep 0.05
    done
    fail "no visible window titled '$1'"
}

# wait_gone TITLE: waits until no visible window has that title.
wait_gone() {
    for _ in $(seq 200); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.05
    done
    fail "window '$1' still visible"
}

# wait_exit [STATUS]: waits for the program to end and checks its exit status.
wait_exit() {
    expected=${1:-0}
    for _ in $(seq 100); do
        if ! kill -0 "$APP_PID" 2>/dev/null; then
            set +e; wait "$APP_PID"; status=$?; set -e
            APP_PID=
            [ "$status" -eq "$expected" ] || fail "exit status $status, expected $expected"
            return 0
        fi
        sleep 0.01
    done
    fail "program did not end within a second"
}

# click_in WINDOW X Y: clicks at a point given in pixels from the window's inside.
click_in() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
}

# window_width WINDOW: the window's inside width in pixels.
window_width() {
    xwininfo -id "$1" | awk '/Width:/ {print $2}'
}

# pixel_at X Y: the screen's colour at a point, as RRGGBB.
pixel_at() {
    /usr/bin/import -display "$DISPLAY" -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null \
        | awk 'NR == 2 {print $3}' | tr -d '#' | cut -c1-6
}

# inside_size WINDOW: prints the window's inside size as WIDTHxHEIGHT.
inside_size() {
    xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'
}

# open_menu WINDOW KEYS: presses KEYS in the window and waits until a popup menu is mapped.
open_menu() {
    before=$(xdotool search --onlyvisible --class glimmerwick 2>/dev/null | wc -l)
    xdotool windowactivate --sync "$1" key "$2"
    for _ in $(seq 200); do
        [ "$(xdotool search --onlyvisible --class glimmerwick 2>/dev/null | wc -l)" -gt "$before" ] && return 0
        sleep 0.02
    done
    fail "no menu opened"
}

# pointer_state: "hidden" or "shown", as the X server draws the pointer now.
pointer_state() {
    "${GLIMMERWICK_X11_POINTER:?set by the test run}"
}

# wait_pointer STATE: waits until the pointer is hidden or shown.
wait_pointer() {
    for _ in $(seq 200); do
        [ "$(pointer_state)" = "$1" ] && return 0
        sleep 0.02
    done
    fail "pointer not $1"
}

# visible_titles: the titles of the program's visible windows, sorted, one per line.
visible_titles() {
    for id in $(xdotool search --onlyvisible --class glimmerwick 2>/dev/null); do
        name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
        [ -n "$name" ] && printf '%s\n' "$name"
    done | sort
}

# expect_visible TITLE...: waits until exactly these windows of the program are visible.
expect_visible() {
    want=$(printf '%s\n' "$@" | sort)
    for _ in $(seq 200); do
        [ "$(visible_titles)" = "$want" ] && return 0
        sleep 0.02
    done
    fail "visible windows: [$(visible_titles | paste -sd '|')], expected [$(printf '%s\n' "$want" | paste -sd '|')]"
}

# click_control WINDOW LEFT TOP WIDTH HEIGHT: clicks the middle of a control placed in twips.
click_control() {
    click_in "$1" $(( ($2 + $4 / 2) / 15 )) $(( ($3 + $5 / 2) / 15 ))
}
