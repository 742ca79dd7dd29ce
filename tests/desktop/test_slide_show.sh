#!/bin/bash
# The slide-show road as a new user takes it: "Several Alternating Pictures", count 3 and
# delay 1, three pictures, OK; the pictures cycle full screen; a click brings back the count
# and delay with its picks and an empty list; File, Exit from the main window ends the program.
. "$(dirname "$0")/lib.sh"
start_x

# colour_at X Y: the screen's colour at a point: red, green, blue, black or other.
colour_at() {
    rgb=$(pixel_at "$1" "$2")
    r=$((16#${rgb:0:2})) g=$((16#${rgb:2:2})) b=$((16#${rgb:4:2}))
    if [ $r -gt 200 ] && [ $g -lt 60 ] && [ $b -lt 60 ]; then echo red
    elif [ $r -lt 60 ] && [ $g -gt 200 ] && [ $b -lt 60 ]; then echo green
    elif [ $r -lt 60 ] && [ $g -lt 60 ] && [ $b -gt 200 ]; then echo blue
    elif [ $r -lt 60 ] && [ $g -lt 60 ] && [ $b -lt 60 ]; then echo black
    else echo other; fi
}

# The picker starts at the program's own folder: start it among three generated pictures.
PICS="$WORK/pictures"
mkdir -p "$PICS"
/usr/bin/convert -size 640x480 xc:'#ff0000' "$PICS/a-red.jpg"
/usr/bin/convert -size 640x480 xc:'#00ff00' "$PICS/b-green.jpg"
/usr/bin/convert -size 640x480 xc:'#0000ff' "$PICS/c-blue.jpg"
APP_DIR="$PICS" start_app

main=$(wait_window "Glimmerwick ")
chooser=$(open_type_chooser "$main")
click_control "$chooser" "radio button=Several Alternating Pictures"   # "Several Alternating Pictures"
click_control "$chooser" "push button=OK"

hmhl=$(wait_window "Choose:")
click_control "$hmhl" "combo box=Number Of Pictures:"
sleep 0.3; xdotool key 3 Return
click_control "$hmhl" "combo box=Delay Interval (in seconds):"      # Delay Interval
sleep 0.3; xdotool key 1 Return
sleep 0.2
/usr/bin/import -display "$DISPLAY" -window root /tmp/test_slide_show-choose.png
click_control "$hmhl" "push button=OK"

list=$(wait_window "Open Pictures:")
# 494 x 287 inside (three rows), in its own border and title bar.
[ "$(inside_size "$list")" = "500x312" ] || fail "picture list is $(inside_size "$list"), expected 500x312 (three rows)"
# Each picture: pick it in the file list (the first row, then Down), then Add Picture.
for downs in 0 1 2; do
    click_control "$list" "list item=a-red.jpg"
    for _ in $(seq "$downs"); do xdotool key Down; done
    click_control "$list" "push button=Add Picture"
    sleep 0.2
done
/usr/bin/import -display "$DISPLAY" -window root /tmp/test_slide_show-list.png
click_control "$list" "push button=OK"
wait_gone "Open Pictures:"
wait_pointer hidden

# The show: the pictures in turn over the top-left 801 x 601 pixels, black beside them.
seen=""
for _ in $(seq 8); do
    sleep 0.5
    colour=$(colour_at 400 300)
    case "$seen" in *"$colour"*) ;; *) seen="$seen $colour" ;; esac
    [ "$(colour_at 900 700)" = "black" ] || fail "the margin beside the picture is not black"
done
/usr/bin/import -display "$DISPLAY" -window root /tmp/test_slide_show-show.png
for colour in red green blue; do
    case "$seen" in *"$colour"*) ;; *) fail "the show never showed $colour (saw:$seen)" ;; esac
done

# A click on the show brings back the count and delay with its picks.
click_control "$(wait_window "Form1")" "image=Picture"
hmhl=$(wait_window "Choose:")
expect_visible "Choose:"
wait_pointer shown
sleep 0.3
/usr/bin/import -display "$DISPLAY" -window root /tmp/test_slide_show-back.png
case "$(colour_at 400 300)" in red|green|blue) fail "the show is still visible after the click" ;; esac
# Its OK opens a fresh list for three pictures, which it would refuse with an empty pick.
click_control "$hmhl" "push button=OK"
list=$(wait_window "Open Pictures:")
[ "$(inside_size "$list")" = "500x312" ] || fail "reopened list is $(inside_size "$list")"
expect_visible "Open Pictures:"
sleep 0.3
/usr/bin/import -display "$DISPLAY" -window root /tmp/test_slide_show-empty-list.png

# Back, Cancel, Cancel lead to the main window; File, Exit ends the program and its hidden show.
click_control "$list" "push button=Back"
hmhl=$(wait_window "Choose:")
click_control "$hmhl" "push button=Cancel"
chooser=$(wait_window "Choose Type...")
click_control "$chooser" "push button=Cancel"
main=$(wait_window "Glimmerwick ")
open_menu "$main" alt+f
xdotool key Up Return   # Exit
wait_exit 0
echo PASS
