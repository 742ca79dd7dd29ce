#!/bin/bash
# Each window asks the window manager (openbox here) for the functions its form has and for no
# decorations of the manager's, read back with xprop; the forms draw their own title bars, and
# the screen is checked where the manager's buttons would be. The main window has the control
# menu, the close and the minimise box and no maximise box; the dialogs no buttons at all, and
# they are dragged by their title bar only where the form may be moved; the about screen and the
# shows have no border or title bar.
. "$(dirname "$0")/lib.sh"
start_x

pictures="$WORK/pictures"
mkdir -p "$pictures"
/usr/bin/convert -size 40x30 xc:orange "$pictures/a.bmp"

# motif WINDOW: the window's Motif hints as "FLAGS FUNCTIONS DECORATIONS", in hexadecimal.
motif() {
    xprop -id "$1" _MOTIF_WM_HINTS | sed -n 's/.* = \(0x[0-9a-f]*\), \(0x[0-9a-f]*\), \(0x[0-9a-f]*\).*/\1 \2 \3/p'
}

# allowed WINDOW: the actions the window manager allows the window, one per line.
allowed() {
    xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | sed 's/.* = //' | tr -d ' ' | tr ',' '\n'
}

# frame WINDOW: the window manager's frame around it, "LEFT, RIGHT, TOP, BOTTOM".
frame() {
    xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.* = //p'
}

# check_dialog TITLE fixed|movable: a dialog with its own title bar and no buttons.
check_dialog() {
    local id
    id=$(wait_window "$1")
    within eval '[ -n "$(frame "$id")" ]' || fail "$1: openbox has not framed it"
    [ "$(motif "$id")" = "0x3 $([ "$2" = movable ] && echo 0x4 || echo 0x0) 0x0" ] ||
        fail "$1: Motif hints $(motif "$id")"
    [ "$(frame "$id")" = "0, 0, 0, 0" ] || fail "$1: the window manager frames it: $(frame "$id")"
    ! allowed "$id" | grep -q MAXIMIZE || fail "$1: may be maximised"
    # The manager moves no window it does not decorate: a movable form is dragged by its own
    # title bar, a fixed one stays where it is.
    ! allowed "$id" | grep -qx _NET_WM_ACTION_MOVE || fail "$1: the window manager may move it"
    read -r left top < <(window_origin "$id")
    xdotool mousemove $(( left + 30 )) $(( top + 10 )) mousedown 1 mousemove $(( left + 50 )) $(( top + 30 )) \
        mousemove $(( left + 70 )) $(( top + 50 )) mouseup 1
    if [ "$2" = movable ]; then
        within eval '[ "$(window_origin "$id")" = "$(( left + 40 )) $(( top + 40 ))" ]' ||
            fail "$1: dragged by its title bar, it is at $(window_origin "$id"), not $(( left + 40 )) $(( top + 40 ))"
    else
        # A fault has a second to show.
        for _ in $(seq 20); do
            [ "$(window_origin "$id")" = "$left $top" ] || fail "$1: dragged by its title bar, it moved"
            sleep 0.05
        done
    fi
    # Its own title bar runs along each row in one colour from end to end, where openbox
    # would put its window menu on the left and its buttons on the right.
    width=$(window_width "$id")
    for row in 6 10 14; do
        same_row "$id" "$row" 6 20 $(( width - 20 )) $(( width - 7 )) || fail "$1: something stands in its title bar on row $row"
    done
    echo "$1 ($2): $(motif "$id"); allowed: $(allowed "$id" | paste -sd ' ')"
}

# same_row WINDOW ROW X...: the window's title bar has one colour along that row at each X.
same_row() {
    local id=$1 row=$2 left top colour x
    shift 2
    read -r left top < <(window_origin "$id")
    colour=$(pixel_at $(( left + $1 )) $(( top + row )))
    for x in "$@"; do
        [ "$(pixel_at $(( left + x )) $(( top + row )))" = "$colour" ] || return 1
    done
}

APP_DIR=$pictures start_app
main=$(wait_window "Glimmerwick ")
within eval '[ -n "$(frame "$main")" ]' || fail "openbox has not framed the main window"
# Functions move, minimise and close; its title bar and boxes its own.
[ "$(motif "$main")" = "0x3 0x2c 0x0" ] || fail "main window: Motif hints $(motif "$main")"
[ "$(frame "$main")" = "0, 0, 0, 0" ] || fail "main window: the window manager frames it: $(frame "$main")"
! allowed "$main" | grep -q MAXIMIZE || fail "main window may be maximised"
allowed "$main" | grep -qx _NET_WM_ACTION_MINIMIZE || fail "main window may not be minimised"
allowed "$main" | grep -qx _NET_WM_ACTION_CLOSE || fail "main window may not be closed"
# Its title bar holds the icon on the left and two boxes on the right (16 pixels and a gap of
# 2 each), and nothing between them or left of them: no maximise box.
width=$(window_width "$main")
for row in 6 10 14; do
    same_row "$main" "$row" 30 $(( width / 4 )) $(( width - 60 )) $(( width - 45 )) ||
        fail "main window: something stands in its title bar on row $row"
done
echo "main window: $(motif "$main"); allowed: $(allowed "$main" | paste -sd ' ')"

open_menu "$main" alt+f
xdotool key a # &About
about=$(wait_window "Select A Preconstructed Screen Saver...")
[ "$(motif "$about" | cut -d' ' -f3)" = "0x0" ] || fail "about screen: Motif hints $(motif "$about")"
within eval '[ "$(frame "$about")" = "0, 0, 0, 0" ]' || fail "about screen framed: $(frame "$about")"
click_control "$about" "push button=Exit"

open_menu "$(wait_window "Glimmerwick ")" alt+f
xdotool key Return Down Return # New, Text-Based Screen Saver
check_dialog "Stationary Text" fixed
click_control "$(wait_window "Stationary Text")" "push button=Back"

open_menu "$(wait_window "Glimmerwick ")" alt+f
xdotool key Return Return # New, Picture-Based Screen Saver
check_dialog "Choose Type..." fixed
click_control "$(wait_window "Choose Type...")" "push button=OK"
check_dialog "Open Picture:" movable
click_control "$(wait_window "Open Picture:")" "push button=Cancel"

chooser=$(wait_window "Choose Type...")
click_control "$chooser" "radio button=Single Moving Picture"
click_control "$chooser" "push button=OK"
check_dialog "Choose Direction:" fixed
click_control "$(wait_window "Choose Direction:")" "push button=OK"
check_dialog "Open Picture:" movable
picker=$(wait_window "Open Picture:")
click_control "$picker" "list item=a.bmp"
click_control "$picker" "push button=OK"
show=$(wait_window "Form1")
[ "$(motif "$show" | cut -d' ' -f3)" = "0x0" ] || fail "show: Motif hints $(motif "$show")"
click_corner "$show"
click_control "$(wait_window "Open Picture:")" "push button=Cancel"
click_control "$(wait_window "Choose Direction:")" "push button=Back"

chooser=$(wait_window "Choose Type...")
click_control "$chooser" "radio button=Several Alternating Pictures"
click_control "$chooser" "push button=OK"
check_dialog "Choose:" fixed
# Two pictures, one second: each list opened with Enter and picked with Enter, then OK.
xdotool windowactivate --sync "$(wait_window "Choose:")" key --delay 30 Tab Tab Return Home Return Tab Return Home Return alt+o
check_dialog "Open Pictures:" movable

# A screenshot of the picture list over the main window, for a person to look at.
/usr/bin/import -display "$DISPLAY" -window root "$WORK/title-bars.png"
cp "$WORK/title-bars.png" /tmp/test_title_bars.png
echo "screenshot: /tmp/test_title_bars.png"
echo PASS
