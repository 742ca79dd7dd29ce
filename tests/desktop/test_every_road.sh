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

first_file() { # first_file WINDOW: clicks the first entry of its file list
    click_control "$1" "list item=a.bmp"
}

# choose_kind OPTION: picks an option on the type chooser and presses OK.
choose_kind() {
    chooser=$(wait_window "$CHOOSER")
    click_control "$chooser" "radio button=$1"
    click_control "$chooser" "push button=OK"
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
click_control "$(wait_window "$ABOUT")" "push button=Exit"
expect_visible "$MAIN"

# Text saver: opens beside the main window; OK, click, Back.
menu_new 2
expect_visible "$MAIN" "$TEXT"
text=$(wait_window "$TEXT")
click_control "$text" "text=What to say:"
xdotool type "Hello"
click_control "$text" "push button=OK"
show_is_up "$MAIN" "$SHOW"
click_corner "$(wait_window "$SHOW")"
expect_visible "$MAIN" "$TEXT"
wait_pointer shown
click_control "$text" "push button=Back"
expect_visible "$MAIN"

# Type chooser: it cannot be minimised away; Cancel, then the still picture.
menu_new 1
expect_visible "$CHOOSER"
chooser=$(wait_window "$CHOOSER")
xdotool windowminimize "$chooser"
expect_visible "$CHOOSER"
click_control "$chooser" "push button=Cancel"
expect_visible "$MAIN"
menu_new 1
chooser=$(wait_window "$CHOOSER")
click_control "$chooser" "push button=OK" # OK with the first option
expect_visible "$PICKER"
picker=$(wait_window "$PICKER")
first_file "$picker"
click_control "$picker" "push button=Add Picture"
show_is_up "$SHOW"
click_corner "$(wait_window "$SHOW")"
expect_visible "$PICKER"
wait_pointer shown
click_control "$picker" "push button=Cancel"
expect_visible "$CHOOSER"

# Moving picture: direction chooser, Back, OK, picker, Cancel, OK, show.
choose_kind "Single Moving Picture"
expect_visible "$DIRECTION"
direction=$(wait_window "$DIRECTION")
click_control "$direction" "push button=Back"
expect_visible "$CHOOSER"
choose_kind "Single Moving Picture"
direction=$(wait_window "$DIRECTION")
click_control "$direction" "radio button=Down"
click_control "$direction" "push button=OK"
expect_visible "$PICKER"
picker=$(wait_window "$PICKER")
click_control "$picker" "push button=Cancel"
expect_visible "$DIRECTION"
click_control "$(wait_window "$DIRECTION")" "push button=OK"
picker=$(wait_window "$PICKER")
first_file "$picker"
click_control "$picker" "push button=OK"
show_is_up "$PICKER" "$SHOW"
click_corner "$(wait_window "$SHOW")"
expect_visible "$PICKER"
wait_pointer shown
click_control "$picker" "push button=Cancel"
click_control "$(wait_window "$DIRECTION")" "push button=Back"
expect_visible "$CHOOSER"

# Slide show: count and delay, Cancel, OK, picture list, Back, OK, show.
choose_kind "Several Alternating Pictures"
expect_visible "$COUNT"
count=$(wait_window "$COUNT")
click_control "$count" "push button=Cancel"
expect_visible "$CHOOSER"
choose_kind "Several Alternating Pictures"
count=$(wait_window "$COUNT")
click_control "$count" "combo box=Number Of Pictures:" # Number Of Pictures: the second item, "3"
xdotool key Down Return
click_control "$count" "combo box=Delay Interval (in seconds):" # Delay: the second item, "2"
xdotool key Down Return
click_control "$count" "push button=OK"
expect_visible "$LIST"
list=$(wait_window "$LIST")
click_control "$list" "push button=Back"
expect_visible "$COUNT"
click_control "$(wait_window "$COUNT")" "push button=OK"
list=$(wait_window "$LIST")
first_file "$list"
for _ in 1 2 3; do
    click_control "$list" "push button=Add Picture"
done
click_control "$list" "push button=OK"
show_is_up "$SHOW"
click_corner "$(wait_window "$SHOW")"
expect_visible "$COUNT"
wait_pointer shown

# Back to the main window with the slide show still running hidden, and leave.
click_control "$(wait_window "$COUNT")" "push button=Cancel"
click_control "$(wait_window "$CHOOSER")" "push button=Cancel"
expect_visible "$MAIN"
exit_program

# Leaving from the other states that reach the main window.
start
menu_new 2
expect_visible "$MAIN" "$TEXT"
exit_program # with the text setup open

start
menu_new 1
choose_kind "Single Moving Picture"
click_control "$(wait_window "$DIRECTION")" "push button=OK"
picker=$(wait_window "$PICKER")
first_file "$picker"
click_control "$picker" "push button=OK"
show_is_up "$PICKER" "$SHOW"
click_corner "$(wait_window "$SHOW")"
click_control "$(wait_window "$PICKER")" "push button=Cancel"
click_control "$(wait_window "$DIRECTION")" "push button=Back"
click_control "$(wait_window "$CHOOSER")" "push button=Cancel"
expect_visible "$MAIN"
exit_program # with the moving show's loop pending

start
xdotool windowactivate --sync "$main" key alt+F4
wait_exit 0
echo PASS
