#!/bin/bash
# Every control of every window, menu items included, has an accessible name, as a screen
# reader reads the program from outside through the accessibility bus (AT-SPI).
# Skips (status 77) where the accessibility bus or its Python reader is not installed.
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${GLIMMERWICK_ON_SESSION_BUS:-}" ]; then
    if ! command -v dbus-run-session >/dev/null || [ ! -x /usr/libexec/at-spi-bus-launcher ]; then
        echo "SKIP: dbus-run-session or at-spi2-core is not installed"
        exit 77
    fi
    # The program and the reader must share one session bus. The accessibility bus goes in a
    # runtime folder of this run's own; without one it would sit at a fixed place that
    # every test running at the same time shares.
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
    set +e
    GLIMMERWICK_ON_SESSION_BUS=1 dbus-run-session -- /bin/bash "$0" "$@"
    status=$?
    rm -rf "$XDG_RUNTIME_DIR"
    exit $status
fi
. "$here/lib.sh"
/usr/bin/python3 -c "import pyatspi" 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }

# The program answers on the accessibility bus only on xcb, and only when asked to.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_x

# check_window TITLE: reads the visible window TITLE through AT-SPI; fails on any unnamed control.
check_window() {
    set +e
    /usr/bin/python3 "$here/atspi_names.py" glimmerwick "$1" >"$WORK/tree.txt" 2>"$WORK/reader.log"
    result=$?
    set -e
    case $result in
        0) cat "$WORK/tree.txt" ;;
        77) cat "$WORK/tree.txt"; exit 77 ;;
        *) cat "$WORK/tree.txt" "$WORK/reader.log" >&2; fail "window '$1' read through AT-SPI (status $result)" ;;
    esac
}

# Each road brings one window up, checks it, and goes back to the main window.
road_main_window() {
    check_window "Glimmerwick "
}

road_about_screen() {
    open_menu "$main" alt+f
    xdotool key a # &About
    wait_window "Select A Preconstructed Screen Saver..." >/dev/null
    check_window "Select A Preconstructed Screen Saver..."
    xdotool key space # its Exit button has the focus
    main=$(wait_window "Glimmerwick ")
}

start_app
main=$(wait_window "Glimmerwick ")
road_main_window
road_about_screen
open_menu "$main" alt+f
xdotool key e # &Exit
wait_exit 0
echo PASS
