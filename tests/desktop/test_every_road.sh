#!/bin/bash
# Walks every screen change of the program with real clicks and keys, checking after each
# action which windows are visible, and over each show that the pointer is hidden; then
# leaves the program with File, Exit from every state that can reach the main window.
. "$(dirname "$0")/lib.sh"
start_x

# The pickers start in the program's current folder: give it a few pictures there.
pictures="$WORK/pictures"
mkdir -p "$pictures"
/usr/bin/convert -size 400x300 gradient:red-blue "$pictures/a.bmp"
/usr/bin/convert -size 400x300 gradient:green-yellow "$pictures/b.jpg"
/usr/bin/convert -size 400x300 xc:orange "$pictures/c.gif"

MAIN="Glimmerwick "
CHOOSER="Choose Type..."
PICKER="Open Picture:"
DIRECTION="Choose Direction:"
COUNT="Choose:"
LIST="Open Pictures:"
TEXT="Stationary Text"
SHOW="Form1"
ABOUT="Select A Preconstructed Screen Saver..."

start() {
    APP_DIR="$pictures" start_app
    main=$(wait_window "$MAIN")
    expect_visible "$MAIN"
}

menu_new() { # menu_new 1|2: File, New, the first or second item
    open_menu "$(wait_window "$MAIN")" alt+f
    xdotool key Return # New
    [ "$1" -eq 2 ] && xdotool key Down
    xdotool key Return
}

exit_program() {
    open_menu "$(wait_window "$MAIN")" alt+f
    xdotool key e
    wait_exit 0
}

first_file() { # first_file WINDOW LEFT TOP: clicks the first entry of a file list
    click_in "$1" $(( $2 / 15 + 20 )) $(( $3 / 15 + 8 ))
}

# choose_kind LEFT TOP WIDTH HEIGHT: picks an option on the type chooser and presses OK.
choose_kind() {
    chooser=$(wait_window "$CHOOSER")
    click_control "$chooser" "$@"
    click_control "$chooser" 1800 2520 1455 375
}

show_is_up() {
    expect_visible "$@"
    wait_pointer hidden
}

# Main window, about screen.
start
open_menu "$main" alt+f
xdotool key a
expect_visible "$ABOUT"
click_control "$(wait_window "$ABOUT")" 5400 6960 1215 495
expect_visible "$MAIN"

# Text saver: opens beside the main window; OK, click, Back.
menu_new 2
expect_visible "$MAIN" "$TEXT"
text=$(wait_window "$TEXT")
click_control "$text" 1920 360 3015 255
xdotool type "Hello"
click_control "$text" 3840 4440 1455 375 # OK
show_is_up "$MAIN" "$SHOW"
click_in "$(wait_window "$SHOW")" 500 100
expect_visible "$MAIN" "$TEXT"
wait_pointer shown
click_control "$text" 2280 4440 1455 375 # Back
expect_visible "$MAIN"

# Type chooser: it cannot be minimised away; Cancel, then the still picture.
menu_new 1
expect_visible "$CHOOSER"
chooser=$(wait_window "$CHOOSER")
xdotool windowminimize "$chooser"
expect_visible "$CHOOSER"
click_control "$chooser" 240 2520 1455 375 # Cancel
expect_visible "$MAIN"
menu_new 1
chooser=$(wait_window "$CHOOSER")
click_control "$chooser" 1800 2520 1455 375 # OK with the first option
expect_visible "$PICKER"
picker=$(wait_window "$PICKER")
first_file "$picker" 2400 120
click_control "$picker" 2400 3120 2295 375 # Add Picture
show_is_up "$SHOW"
click_in "$(wait_window "$SHOW")" 900 700
expect_visible "$PICKER"
wait_pointer shown
click_control "$picker" 2400 3600 2295 375 # Cancel
expect_visible "$CHOOSER"

# Moving picture: direction chooser, Back, OK, picker, Cancel, OK, show.
choose_kind 600 1440 2055 255 # Single Moving Picture
expect_visible "$DIRECTION"
direction=$(wait_window "$DIRECTION")
click_control "$direction" 840 2640 1455 495 # Back
expect_visible "$CHOOSER"
choose_kind 600 1440 2055 255 # Single Moving Picture
direction=$(wait_window "$DIRECTION")
click_control "$direction" 1200 840 1215 255 # Down
click_control "$direction" 2400 2640 1455 495 # OK
expect_visible "$PICKER"
picker=$(wait_window "$PICKER")
click_control "$picker" 1920 2640 855 495 # Cancel
expect_visible "$DIRECTION"
click_control "$(wait_window "$DIRECTION")" 2400 2640 1455 495
picker=$(wait_window "$PICKER")
first_file "$picker" 1920 120
click_control "$picker" 2880 2640 735 495 # OK
show_is_up "$PICKER" "$SHOW"
click_in "$(wait_window "$SHOW")" 50 50
expect_visible "$PICKER"
wait_pointer shown
click_control "$picker" 1920 2640 855 495 # Cancel
click_control "$(wait_window "$DIRECTION")" 840 2640 1455 495 # Back
expect_visible "$CHOOSER"

# Slide show: count and delay, Cancel, OK, picture list, Back, OK, show.
choose_kind 600 1800 2415 255 # Several Alternating Pictures
expect_visible "$COUNT"
count=$(wait_window "$COUNT")
click_control "$count" 1320 2400 1575 375 # Cancel
expect_visible "$CHOOSER"
choose_kind 600 1800 2415 255 # Several Alternating Pictures
count=$(wait_window "$COUNT")
click_control "$count" 3480 1440 855 315 # Number Of Pictures: the second item, "3"
xdotool key Down Return
click_control "$count" 3480 1800 855 315 # Delay: the second item, "2"
xdotool key Down Return
click_control "$count" 3000 2400 1575 375 # OK
expect_visible "$LIST"
list=$(wait_window "$LIST")
click_control "$list" 2400 2280 2295 375 # Back
expect_visible "$COUNT"
click_control "$(wait_window "$COUNT")" 3000 2400 1575 375
list=$(wait_window "$LIST")
first_file "$list" 2400 120
for _ in 1 2 3; do
    click_control "$list" 2400 1920 2295 375 # Add Picture
done
click_control "$list" 3600 2760 1095 375 # OK
show_is_up "$SHOW"
click_in "$(wait_window "$SHOW")" 900 700
expect_visible "$COUNT"
wait_pointer shown

# Back to the main window with the slide show still running hidden, and leave.
click_control "$(wait_window "$COUNT")" 1320 2400 1575 375 # Cancel
click_control "$(wait_window "$CHOOSER")" 240 2520 1455 375 # Cancel
expect_visible "$MAIN"
exit_program

# Leaving from the other states that reach the main window.
start
menu_new 2
expect_visible "$MAIN" "$TEXT"
exit_program # with the text setup open

start
menu_new 1
choose_kind 600 1440 2055 255 # Single Moving Picture
click_control "$(wait_window "$DIRECTION")" 2400 2640 1455 495
picker=$(wait_window "$PICKER")
first_file "$picker" 1920 120
click_control "$picker" 2880 2640 735 495
show_is_up "$PICKER" "$SHOW"
click_in "$(wait_window "$SHOW")" 50 50
click_control "$(wait_window "$PICKER")" 1920 2640 855 495
click_control "$(wait_window "$DIRECTION")" 840 2640 1455 495
click_control "$(wait_window "$CHOOSER")" 240 2520 1455 375
expect_visible "$MAIN"
exit_program # with the moving show's loop pending

start
xdotool windowactivate --sync "$main" key alt+F4
wait_exit 0
echo PASS
