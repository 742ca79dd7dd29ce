#!/bin/bash
# The still-picture picker opening a folder of 100,000 pictures (and 1,000 other files) beside
# a folder of two, under Xvfb with openbox: from the double-click on the folder in the folder
# list to the last change of the picker's pixels, in alternating rounds.
# Usage: bench/picker_folder.sh path/to/glimmerwick [ROUNDS]
# Through the environment: lib.sh starts the script again inside a session bus of its own.
export ROUNDS=${2:-${ROUNDS:-10}}
. "$(dirname "$0")/../tests/desktop/lib.sh" "${1:?usage: bench/picker_folder.sh path/to/glimmerwick [ROUNDS]}"

here=$(cd "$(dirname "$0")" && pwd)
cc -O2 -Wall -Wextra "$here/paint_watch.c" -lX11 -o "$WORK/paint_watch" || fail "cannot build paint_watch"
start_x

APP_DIR="$WORK/pictures"
mkdir -p "$APP_DIR/big" "$APP_DIR/small"
(cd "$APP_DIR/big" && seq -f "holiday picture %06g.jpg" 0 99999 | tr '\n' '\0' | xargs -0 touch &&
    seq -f "notes %g.txt" 0 999 | tr '\n' '\0' | xargs -0 touch)
touch "$APP_DIR/small/a.jpg" "$APP_DIR/small/b.jpg"
# to_picker: File, New, Picture-Based Screen Saver, "Single, Non-Moving Picture", OK.
to_picker() {
    main=$(wait_window "Glimmerwick ")
    open_menu "$main" alt+f
    xdotool key Right Return
    chooser=$(wait_window "Choose Type...")
    click_in "$chooser" $single
    click_in "$chooser" $ok
    picker=$(wait_window "Open Picture:")
    xdotool mousemove 0 0
}

# The places of the controls, read once through the accessibility bus; the timed run goes
# without it, as most users' sessions do, and a bus walking 100,000 entries would be timed too.
middle() { read -r x y w h <<<"$(place_of "$@")"; echo $(( x + w / 2 )) $(( y + h / 2 )); }
start_app
main=$(wait_window "Glimmerwick ")
open_menu "$main" alt+f
xdotool key Right Return
chooser=$(wait_window "Choose Type...")
single=$(middle "$chooser" "radio button=Single, Non-Moving Picture")
ok=$(middle "$chooser" "push button=OK")
click_in "$chooser" $single
click_in "$chooser" $ok
picker=$(wait_window "Open Picture:")
declare -A entry
for folder in pictures small big; do
    entry[$folder]=$(middle "$picker" "list item=$folder")
done
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true
unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON
start_app
to_picker

# open FOLDER: double-clicks the folder's entry in the folder list and prints the time to the
# picker's last change, in ms, and the number of changes seen.
open() {
    "$WORK/paint_watch" "$picker" 1500 \
        xdotool mousemove --window "$picker" ${entry[$1]} click --repeat 2 --delay 40 1
}

: > "$WORK/times"
for round in $(seq "$ROUNDS"); do
    for folder in small big; do
        read -r ms changes <<<"$(open "$folder")"
        echo "$folder $ms $changes" | tee -a "$WORK/times"
        open pictures >/dev/null
    done
done
/usr/bin/python3 - "$WORK/times" <<'PY'
import statistics, sys
times = {}
for line in open(sys.argv[1]):
    folder, ms, _ = line.split()
    times.setdefault(folder, []).append(float(ms))
small, big = statistics.median(times["small"]), statistics.median(times["big"])
print("double-click to last paint, median of %d: two files %.1f ms, 100,000 pictures %.1f ms, %.1f ms more"
      % (len(times["big"]), small, big, big - small))
PY
