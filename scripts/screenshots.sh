#!/bin/bash
# Renders a screenshot of each of the program's screens into docs/, on a 1024 x 768 Xvfb with
# openbox, driving the real program with xdotool. Regenerate them whenever a form changes.
#
# usage: scripts/screenshots.sh [path/to/glimmerwick]   (default: a release build of the checkout)
#
# Each screen is one function shot_NAME that goes there from the main window, saves
# docs/NAME.png and comes back; SHOTS lists them in order.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-}
if [ -z "$binary" ]; then
    "$root/scripts/install-deps.sh"
    cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$root/build/release" >/dev/null
    binary=$root/build/release/glimmerwick
fi
SCREEN_SIZE=1024x768
. "$root/tests/desktop/lib.sh" "$binary"
docs=$root/docs

# capture FILE [GEOMETRY]: saves the screen, or the part WIDTHxHEIGHT+X+Y of it, once two
# captures in a row come out the same (the program has finished drawing).
capture() {
    previous=
    for _ in $(seq 100); do
        /usr/bin/import -display "$DISPLAY" -window root ${2:+-crop "$2"} +repage "$WORK/shot.png"
        current=$(/usr/bin/convert "$WORK/shot.png" -depth 8 rgb:- | md5sum)
        if [ "$current" = "$previous" ]; then
            cp "$WORK/shot.png" "$1"
            echo "wrote ${1#"$root"/}"
            return 0
        fi
        previous=$current
        sleep 0.05
    done
    fail "the screen did not settle for $1"
}

# program_area: the geometry WIDTHxHEIGHT+X+Y that holds every visible window of the
# program, window frames included.
program_area() {
    for id in $(xdotool search --onlyvisible --class glimmerwick); do
        read -r X Y WIDTH HEIGHT <<<"$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x = $NF}
            /Absolute upper-left Y/ {y = $NF} /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}')"
        extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
        IFS=, read -r left right top bottom <<<"${extents:-0,0,0,0}"
        echo "$((X - left)) $((Y - top)) $((X + WIDTH + right)) $((Y + HEIGHT + bottom))"
    done | awk 'NR == 1 || $1 < x0 {x0 = $1} NR == 1 || $2 < y0 {y0 = $2}
                NR == 1 || $3 > x1 {x1 = $3} NR == 1 || $4 > y1 {y1 = $4}
                END {printf "%dx%d+%d+%d\n", x1 - x0, y1 - y0, x0, y0}'
}

# Keeps the pointer off the controls so that nothing is drawn hovered.
park_pointer() {
    xdotool mousemove 1023 767
}

shot_main_window() {
    park_pointer
    capture "$docs/main-window.png" "$(program_area)"
}

shot_main_menu() {
    open_menu "$main" alt+f
    xdotool key Right # opens New
    for _ in $(seq 100); do
        [ "$(xdotool search --onlyvisible --class glimmerwick | wc -l)" -ge 3 ] && break
        sleep 0.02
    done
    capture "$docs/main-menu.png" "$(program_area)"
    xdotool key Escape Escape Escape
}

shot_about_screen() {
    open_menu "$main" alt+f
    xdotool key a # &About
    about=$(wait_window "Select A Preconstructed Screen Saver...")
    park_pointer
    capture "$docs/about-screen.png"
    xdotool windowactivate --sync "$about" key space # its Exit button has the focus
    main=$(wait_window "Glimmerwick ")
}

SHOTS="main_window main_menu about_screen"

mkdir -p "$docs"
start_x
start_app
main=$(wait_window "Glimmerwick ")
for shot in $SHOTS; do
    "shot_$shot"
done
open_menu "$main" alt+f
xdotool key e # &Exit
wait_exit 0
