#!/bin/bash
# File, New, Picture-Based Screen Saver puts the type chooser, with its first option chosen, in
# place of the main window; Cancel brings the main window back, and OK goes on to the picker.
. "$(dirname "$0")/lib.sh"
start_x

start_app
main=$(wait_window "Glimmerwick ")
chooser=$(open_type_chooser "$main")
expect_visible "Choose Type..."
# 236 x 200 inside, in its own border and title bar.
[ "$(inside_size "$chooser")" = "242x225" ] || fail "chooser is $(inside_size "$chooser")"
[ -n "${SHOTS:-}" ] && /usr/bin/import -window root "$SHOTS/type-chooser.png"

click_control "$chooser" "push button=Cancel"
main=$(wait_window "Glimmerwick ")
expect_visible "Glimmerwick "

# A fresh chooser again has the first option chosen: OK (Alt+O) goes on to the still-picture picker.
chooser=$(open_type_chooser "$main")
xdotool windowactivate --sync "$chooser" key alt+o
expect_visible "Open Picture:"
echo PASS
