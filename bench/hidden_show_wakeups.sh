#!/bin/bash
# How often the program wakes while the user sits at the moving-picture picker, under Xvfb
# with openbox: first before any show (the anchor), then behind a show that was clicked away
# and whose loop is pending; then File, Exit, which must end the program with status 0.
# A wake-up is a thread of the program going back to sleep: its voluntary context switches
# (/proc/PID/task/*/status). Usage: bench/hidden_show_wakeups.sh path/to/glimmerwick [SECONDS]
# Through the environment: lib.sh starts the script again inside a session bus of its own.
export SECONDS_IDLE=${2:-${SECONDS_IDLE:-10}}
. "$(dirname "$0")/../tests/desktop/lib.sh" "${1:?usage: bench/hidden_show_wakeups.sh path/to/glimmerwick [SECONDS]}"

start_x

# switches: the program's voluntary and involuntary context switches so far, all threads.
switches() {
    cat /proc/"$APP_PID"/task/*/status 2>/dev/null |
        awk '/^voluntary_ctxt_switches/ {v += $2} /^nonvoluntary_ctxt_switches/ {n += $2} END {print v, n}'
}

# idle WHAT: waits a second for the screen to settle, then counts SECONDS_IDLE seconds.
idle() {
    sleep 1
    read -r v0 n0 < <(switches)
    threads=$(ls /proc/"$APP_PID"/task | wc -l)
    sleep "$SECONDS_IDLE"
    read -r v1 n1 < <(switches)
    awk -v what="$1" -v v=$((v1 - v0)) -v n=$((n1 - n0)) -v s="$SECONDS_IDLE" -v t="$threads" \
        'BEGIN { printf "%-40s %6.1f wake-ups/s (%d threads; involuntary switches %.1f/s)\n", what, v / s, t, n / s }'
}

APP_DIR="$WORK/pictures"
mkdir -p "$APP_DIR"
/usr/bin/convert -size 640x480 gradient:red-blue "$APP_DIR/moving.jpg"
start_app
main=$(wait_window "Glimmerwick ")
open_menu "$main" alt+f
xdotool key Right   # New
sleep 0.3
xdotool key Return  # Picture-Based Screen Saver
chooser=$(wait_window "Choose Type...")
click_control "$chooser" "radio button=Single Moving Picture"
click_control "$chooser" "push button=OK"
direction=$(wait_window "Choose Direction:")
click_control "$direction" "push button=OK"
picker=$(wait_window "Open Picture:")
click_control "$picker" "list item=moving.jpg"
xdotool mousemove 0 0
idle "picker, no show yet"

click_control "$picker" "push button=OK"
show=$(wait_window "Form1")
sleep 1
click_corner "$show"
wait_gone "Form1"
expect_visible "Open Picture:"
xdotool mousemove 0 0
idle "picker, behind the hidden show"

main=$(back_from_moving_picker "$picker")
open_menu "$main" alt+f
xdotool key e # &Exit
wait_exit 0
echo "File, Exit: status 0"
