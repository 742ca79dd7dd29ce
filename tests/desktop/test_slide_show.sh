#!/bin/bash
# The slide-show road as a new user takes it: "Several Alternating Pictures", count 3 and
# delay 1, three pictures, OK; the pictures cycle full screen; a click brings back the count
# and delay with its picks and an empty list; File, Exit from the main window ends the program.
. "$(dirname "$0")/lib.sh"
start_x

# twips X Y: a point given in twips, printed as pixels.
px() { echo $(( $1 / 15 )) $(( $2 / 15 )); }
# click_twips WINDOW LEFT TOP WIDTH HEIGHT: clicks the middle of a control placed in twips.
click_twips() { click_in "$1" $(px $(( $2 + $4 / 2 )) $(( $3 + $5 / 2 ))); }
# pixel_at X Y: the screen's colour at a point: red, green, blue, black or other.
pixel_at() {
    /usr/bin/import -display "$DISPLAY" -window root "$WORK/shot.png"
    /usr/bin/convert "$WORK/shot.png" -crop "1x1+$1+$2" -depth 8 -format "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]" info: |
        awk '{ hi = 200; lo = 60
               if ($1 > hi && $2 < lo && $3 < lo) print "red"
               else if ($1 < lo && $2 > hi && $3 < lo) print "green"
               else if ($1 < lo && $2 < lo && $3 > hi) print "blue"
               else if ($1 < lo && $2 < lo && $3 < lo) print "black"
               else print "other" }'
}

# The picker starts at the program's own folder: start it among three generated pictures.
PICS="$WORK/pictures"
mkdir -p "$PICS"
/usr/bin/convert -size 640x480 xc:'#ff0000' "$PICS/a-red.jpg"
/usr/bin/convert -size 640x480 xc:'#00ff00' "$PICS/b-green.jpg"
/usr/bin/convert -size 640x480 xc:'#0000ff' "$PICS/c-blue.jpg"
cd "$PICS"
start_app
cd - >/dev/null

main=$(wait_window "Glimmerwick ")
open_menu "$main" alt+f
xdotool key Right Return   # New, Picture-Based Screen Saver
chooser=$(wait_window "Choose Type...")
click_twips "$chooser" 600 1800 2415 255   # "Several Alternating Pictures"
click_twips "$chooser" 1800 2520 1455 375  # OK

hmhl=$(wait_window "Choose:")
click_twips "$hmhl" 3480 1440 855 315      # Number Of Pictures
sleep 0.3; xdotool key 3 Return
click_twips "$hmhl" 3480 1800 855 315      # Delay Interval
sleep 0.3; xdotool key 1 Return
sleep 0.2
/usr/bin/import -display "$DISPLAY" -window root /tmp/test_slide_show-choose.png
click_twips "$hmhl" 3000 2400 1575 375     # OK

list=$(wait_window "Open Pictures:")
[ "$(inside_size "$list")" = "494x287" ] || fail "picture list inside $(inside_size "$list"), expected 494x287 (three rows)"
# Each picture: pick it in the file list (the first row, then Down), then Add Picture.
for downs in 0 1 2; do
    click_in "$list" $(px $(( 2400 + 600 )) $(( 120 + 150 )))
    for _ in $(seq "$downs"); do xdotool key Down; done
    click_twips "$list" 2400 1920 2295 375
    sleep 0.2
done
/usr/bin/import -display "$DISPLAY" -window root /tmp/test_slide_show-list.png
click_twips "$list" 3600 2760 1095 375     # OK
wait_gone "Open Pictures:"

# The show: the pictures in turn over the top-left 801 x 601 pixels, black beside them.
seen=""
for _ in $(seq 8); do
    sleep 0.5
    colour=$(pixel_at 400 300)
    case "$seen" in *"$colour"*) ;; *) seen="$seen $colour" ;; esac
    [ "$(pixel_at 900 700)" = "black" ] || fail "the margin beside the picture is not black"
done
cp "$WORK/shot.png" "/tmp/test_slide_show-show.png"
for colour in red green blue; do
    case "$seen" in *"$colour"*) ;; *) fail "the show never showed $colour (saw:$seen)" ;; esac
done

# A click on the show brings back the count and delay with its picks.
xdotool mousemove 400 300 click 1
hmhl=$(wait_window "Choose:")
sleep 0.3
/usr/bin/import -display "$DISPLAY" -window root "$WORK/back.png"
cp "$WORK/back.png" /tmp/test_slide_show-back.png
case "$(pixel_at 400 300)" in red|green|blue) fail "the show is still visible after the click" ;; esac
# Its OK opens a fresh list for three pictures, which it would refuse with an empty pick.
click_twips "$hmhl" 3000 2400 1575 375
list=$(wait_window "Open Pictures:")
[ "$(inside_size "$list")" = "494x287" ] || fail "reopened list inside $(inside_size "$list")"
sleep 0.3
/usr/bin/import -display "$DISPLAY" -window root "$WORK/empty-list.png"
cp "$WORK/empty-list.png" /tmp/test_slide_show-empty-list.png
xdotool search --onlyvisible --name "^Error:$" >/dev/null 2>&1 && fail "an error box came up"

# Back, Cancel, Cancel lead to the main window; File, Exit ends the program and its hidden show.
click_twips "$list" 2400 2280 2295 375     # Back
hmhl=$(wait_window "Choose:")
click_twips "$hmhl" 1320 2400 1575 375     # Cancel
chooser=$(wait_window "Choose Type...")
click_twips "$chooser" 240 2520 1455 375   # Cancel
main=$(wait_window "Glimmerwick ")
open_menu "$main" alt+f
xdotool key Up Return   # Exit
wait_exit 0
echo PASS
