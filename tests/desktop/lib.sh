# Shared helpers for the tests that drive the real program on a real X server.
# Each test sources this file: it starts its own Xvfb with openbox and stops them on exit, and
# finds the program's controls by their accessible names, as a screen reader reads them.
# Skips (status 77) where the accessibility bus or its Python reader is not installed.
set -eu
DESKTOP_TESTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The program and the reader must share one session bus: the script runs again inside one of
# its own. The accessibility bus goes in a runtime folder of this run's own; without one it
# would sit at a fixed place that every test running at the same time shares.
if [ -z "${GLIMMERWICK_ON_SESSION_BUS:-}" ]; then
    if ! command -v dbus-run-session >/dev/null || [ ! -x /usr/libexec/at-spi-bus-launcher ]; then
        echo "SKIP: dbus-run-session or at-spi2-core is not installed"
        exit 77
    fi
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
    set +e
    GLIMMERWICK_ON_SESSION_BUS=1 dbus-run-session -- /bin/bash "$0" "$@"
    status=$?
    rm -rf "$XDG_RUNTIME_DIR"
    exit $status
fi
/usr/bin/python3 -c "import pyatspi" 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }
# The program answers on the accessibility bus only on xcb, and only when asked to.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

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
    for _ in $(seq 400); do # a machine under load may take seconds
        [ -s "$WORK/displayfd" ] && break
        sleep 0.05
    done
    DISPLAY=":$(head -n1 "$WORK/displayfd")"
    export DISPLAY
    # A cache of this run's own: openbox instances started at once share none of their files.
    # One that ends before it is up (a machine under load) is started again.
    local deadline=$(( $(date +%s) + 60 ))
    while [ "$(date +%s)" -lt "$deadline" ]; do
        if [ -z "${WM_PID:-}" ] || ! kill -0 "$WM_PID" 2>/dev/null; then
            XDG_CACHE_HOME="$WORK/cache" XDG_CONFIG_HOME="$WORK/config" openbox >>"$WORK/openbox.log" 2>&1 &
            WM_PID=$!
        fi
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
        sleep 0.05
    done
    fail "openbox did not start: $(cat "$WORK/openbox.log")"
}

# start_app: starts the program in APP_DIR (default: the current folder).
start_app() {
    unset QT_QPA_PLATFORM
    (cd "${APP_DIR:-$PWD}" && exec "$GLIMMERWICK") >"$WORK/app.log" 2>&1 &
    APP_PID=$!
}

# The deadline of every wait below, in seconds: long enough for a machine under load.
WAIT_SECONDS=${WAIT_SECONDS:-20}

# within COMMAND...: runs COMMAND until it succeeds, for at most WAIT_SECONDS.
within() {
    local deadline=$(( $(date +%s%N) + WAIT_SECONDS * 1000000000 ))
    until "$@"; do
        [ "$(date +%s%N)" -lt "$deadline" ] || return 1
        sleep 0.02
    done
}

# first_visible TITLE: prints the id of a visible window with exactly that title, if any.
first_visible() {
    local id
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
    [ -n "$id" ] && echo "$id"
}

# wait_window TITLE: waits until a visible window with exactly that title exists; prints its id.
wait_window() {
    within first_visible "$1" || fail "no visible window titled '$1'"
}

# wait_gone TITLE: waits until no visible window has that title.
wait_gone() {
    local title=$1
    within eval '! xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1' || fail "window '$1' still visible"
}

# wait_exit [STATUS]: waits for the program to end and checks its exit status.
wait_exit() {
    expected=${1:-0}
    within eval '! kill -0 "$APP_PID" 2>/dev/null' || fail "program did not end within $WAIT_SECONDS s"
    set +e; wait "$APP_PID"; status=$?; set -e
    APP_PID=
    [ "$status" -eq "$expected" ] || fail "exit status $status, expected $expected"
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

# screen_shows X,Y=RRGGBB...: whether the screen shows every colour at its point; the points
# that do not are left in $wrong.
screen_shows() {
    wrong=
    for check in "$@"; do
        point=${check%=*}
        colour=$(pixel_at "${point%,*}" "${point#*,}")
        [ "$colour" = "${check#*=}" ] || wrong="$wrong $point is $colour, not ${check#*=};"
    done
    [ -z "$wrong" ]
}

# wait_pixels X,Y=RRGGBB...: waits until the screen shows every colour at its point.
wait_pixels() {
    within screen_shows "$@" || fail "screen:$wrong"
}

# inside_size WINDOW: prints the window's inside size as WIDTHxHEIGHT.
inside_size() {
    xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'
}

# open_menu WINDOW KEYS: presses KEYS in the window and waits until a popup menu is mapped.
open_menu() {
    before=$(xdotool search --onlyvisible --class glimmerwick 2>/dev/null | wc -l)
    xdotool windowactivate --sync "$1" key "$2"
    within eval '[ "$(xdotool search --onlyvisible --class glimmerwick 2>/dev/null | wc -l)" -gt "$before" ]' ||
        fail "no menu opened"
}

# keys WINDOW KEY...: presses the keys in that window, as a user without a mouse would.
keys() {
    xdotool windowactivate --sync "$1" key --delay 30 "${@:2}"
}

# open_type_chooser MAIN: File, New, Picture-Based Screen Saver from the main window, from the
# keyboard; prints the type chooser's id once it is up.
open_type_chooser() {
    open_menu "$1" alt+f
    local before
    before=$(xdotool search --onlyvisible --class glimmerwick 2>/dev/null | wc -l)
    xdotool key Right # New
    within eval '[ "$(xdotool search --onlyvisible --class glimmerwick 2>/dev/null | wc -l)" -gt "$before" ]' ||
        fail "the New menu did not open"
    xdotool key Return # Picture-Based Screen Saver
    wait_window "Choose Type..."
}

# back_from_moving_picker PICKER: Cancel, Back and Cancel, from the moving-picture picker
# through the direction and type choosers to the main window; prints the main window's id.
back_from_moving_picker() {
    click_control "$1" "push button=Cancel"
    click_control "$(wait_window "Choose Direction:")" "push button=Back"
    click_control "$(wait_window "Choose Type...")" "push button=Cancel"
    wait_window "Glimmerwick "
}

# pointer_state: "hidden" or "shown", as the X server draws the pointer now.
pointer_state() {
    "${GLIMMERWICK_X11_POINTER:?set by the test run}"
}

# wait_pointer STATE: waits until the pointer is hidden or shown.
wait_pointer() {
    local state=$1
    within eval '[ "$(pointer_state)" = "$state" ]' || fail "pointer not $1"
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
    within eval '[ "$(visible_titles)" = "$want" ]' ||
        fail "visible windows: [$(visible_titles | paste -sd '|')], expected [$(printf '%s\n' "$want" | paste -sd '|')]"
}

# read_bus READER WHAT ARG...: runs the accessibility reader READER.py of this folder on the
# program with ARG...; its output goes to $WORK/READER.txt and is printed. Fails with WHAT when
# the reader fails, and skips the test when no accessibility bus answers.
read_bus() {
    local reader=$1 what=$2
    shift 2
    set +e
    /usr/bin/python3 "$DESKTOP_TESTS/$reader.py" glimmerwick "$@" >"$WORK/$reader.txt" 2>"$WORK/$reader.log"
    local result=$?
    set -e
    case $result in
        0) cat "$WORK/$reader.txt" ;;
        77) cat "$WORK/$reader.txt"; exit 77 ;;
        *) cat "$WORK/$reader.txt" "$WORK/$reader.log" >&2; fail "$what read through AT-SPI (status $result)" ;;
    esac
}

# place_of WINDOW ROLE=NAME [N]: where the Nth control (default the first) of that role and
# accessible name is in the window, as "X Y WIDTH HEIGHT" in pixels from the window's inside.
# A box or list is named by its label, as in atspi_names.py; NAME may hold * and ?.
place_of() {
    title=$(xdotool getwindowname "$1") || fail "window $1 has gone"
    set +e
    found=$(/usr/bin/python3 "$DESKTOP_TESTS/atspi_place.py" glimmerwick "$title" "$2" "${3:-1}" 2>"$WORK/place.log")
    result=$?
    set -e
    case $result in
        0) ;;
        77) echo "$found"; exit 77 ;;
        *) cat "$WORK/place.log" >&2; fail "no $2 in '$title'" ;;
    esac
    read -r left top < <(window_origin "$1")
    read -r x y w h <<<"$found"
    echo $(( x - left )) $(( y - top )) "$w" "$h"
}

# window_origin WINDOW: where the window's inside is on the screen, as "X Y".
window_origin() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'
}

# click_control WINDOW ROLE=NAME [N]: clicks the middle of that control.
click_control() {
    place=$(place_of "$@")
    read -r x y w h <<<"$place"
    click_in "$1" $(( x + w / 2 )) $(( y + h / 2 ))
}

# click_beside WINDOW ROLE=NAME: clicks the window halfway between that control's lower right
# corner and the window's own.
click_beside() {
    place=$(place_of "$@")
    read -r x y w h <<<"$place"
    read -r width height <<<"$(inside_size "$1" | tr x ' ')"
    click_in "$1" $(( (x + w + width) / 2 )) $(( (y + h + height) / 2 ))
}

# click_corner WINDOW: clicks the window just inside its lower right corner.
click_corner() {
    read -r width height <<<"$(inside_size "$1" | tr x ' ')"
    click_in "$1" $(( width - 3 )) $(( height - 3 ))
}

# colour_of WINDOW ROLE=NAME [N]: the screen's colour at the middle of that control, as RRGGBB.
colour_of() {
    place=$(place_of "$@")
    read -r x y w h <<<"$place"
    read -r left top < <(window_origin "$1")
    pixel_at $(( left + x + w / 2 )) $(( top + y + h / 2 ))
}
