#!/bin/bash
# File, New, Picture-Based Screen Saver puts the type chooser, with its first option chosen, in
# place of the main window; Cancel brings the main window back, and OK goes on to the picker.
. "$(dirname "$0")/lib.sh"
start_x

# open_chooser MAIN: runs the menu command from the main window; prints the chooser's id.
open_chooser() {
    open_menu "$1" alt+f
    xdotool key Right Return   # New, then its first item
    wait_window "Choose Type..."
}

start_app
main=$(wait_window "Glimmerwick ")
chooser=$(open_chooser "$main")
expect_visible "Choose Type..."
# 236 x 200 inside, in its own border and title bar.
[ "$(inside_size "$chooser")" = "242x225" ] || fail "chooser is $(inside_size "$chooser")"
[ -n "${SHOTS:-}" ] && /usr/bin/import -window root "$SHOTS/type-chooser.png"

click_control "$chooser" "push button=Cancel"
main=$(wait_window "Glimmerwick ")
expect_visible "Glimmerwick "

# A fresh chooser again has the first option chosen: OK (Alt+O) goes on to the still-picture picker.
chooser=$(open_chooser "$main")
xdotool windowactivate --sync "$chooser" key alt+o
expect_visible "Open Picture:"
echo PASS
