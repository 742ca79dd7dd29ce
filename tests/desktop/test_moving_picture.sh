#!/bin/bash
# The moving-picture road as a new user walks it: the main window, the type chooser, the
# direction chooser and the picker lead to a show whose picture moves under a hidden pointer;
# a click brings back the picker and the pointer; Cancel, Back and Cancel lead back to the
# main window, and File, Exit ends the program with the hidden show's loop still pending.
. "$(dirname "$0")/lib.sh"
start_x

APP_DIR="$WORK/pictures"
mkdir -p "$APP_DIR"
/usr/bin/convert -size 640x480 gradient:red-blue -fill white -draw "rectangle 40,40 200,160" "$APP_DIR/moving.jpg"

start_app
main=$(wait_window "Glimmerwick ")
chooser=$(open_type_chooser "$main")
click_control "$chooser" "radio button=Single Moving Picture"
click_control "$chooser" "push button=OK"
direction=$(wait_window "Choose Direction:")
expect_visible "Choose Direction:"
click_control "$direction" "push button=OK" # OK, with no direction chosen
picker=$(wait_window "Open Picture:")
expect_visible "Open Picture:"
# The file list starts in the program's own folder: the picture is its first entry.
click_control "$picker" "list item=moving.jpg"
click_control "$picker" "push button=OK"
show=$(wait_window "Form1")
[ "$(inside_size "$show")" = "$SCREEN_SIZE" ] || fail "the show is $(inside_size "$show")"
sleep 0.5
/usr/bin/import -display "$DISPLAY" -window root "$WORK/show1.png"
sleep 0.5
/usr/bin/import -display "$DISPLAY" -window root "$WORK/show2.png"
moved=$(/usr/bin/compare -metric AE "$WORK/show1.png" "$WORK/show2.png" null: 2>&1 || true)
[ "${moved%% *}" -gt 1000 ] 2>/dev/null || fail "the picture did not move ($moved pixels differ)"
[ "$(pixel_at 5 5)" = "000000" ] || fail "the show is not black: $(pixel_at 5 5)"
cp "$WORK/show2.png" /tmp/test_moving_picture-show.png
xdotool mousemove 20 20
wait_pointer hidden

click_corner "$show"
wait_gone "Form1"
expect_visible "Open Picture:"
xdotool mousemove --window "$picker" 20 20
wait_pointer shown

main=$(back_from_moving_picker "$picker")
expect_visible "Glimmerwick "
kill -0 "$APP_PID" || fail "the program ended early"

open_menu "$main" alt+f
xdotool key e # &Exit
wait_exit 0
echo PASS
