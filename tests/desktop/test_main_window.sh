#!/bin/bash
# The program starts on its main window, and File, Exit and the close box both end it.
. "$(dirname "$0")/lib.sh"
start_x

start_app
main=$(wait_window "Glimmerwick ")
[ "$(xdotool search --onlyvisible --name . 2>/dev/null | wc -l)" -ge 1 ] || fail "no window"
open_menu "$main" alt+f
xdotool key Up Return   # the last item of the File menu: Exit
wait_exit 0

start_app
main=$(wait_window "Glimmerwick ")
xdotool windowactivate --sync "$main" key alt+F4
wait_exit 0
echo PASS
