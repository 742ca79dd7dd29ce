#!/bin/bash
# File, New, Text-Based Screen Saver opens the text setup beside the main window; typing text
# brings its options to life; OK shows the text full screen in the chosen colours with the
# pointer hidden, and a click brings the setup back with its entries. A font size that is not
# a number is refused with a note and no show.
. "$(dirname "$0")/lib.sh"
start_x

# origin WINDOW: the screen position of the window's inside, as "X Y".
origin() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'
}

# pixel_in WINDOW LEFT TOP: the colour at a point given in twips from the window's inside.
pixel_in() {
    read -r x y < <(origin "$1")
    pixel_at $(( x + $2 / 15 )) $(( y + $3 / 15 ))
}

# snapshot WINDOW FILE LEFT TOP WIDTH HEIGHT: a picture of part of the window, in twips.
snapshot() {
    /usr/bin/import -display "$DISPLAY" -window "$1" \
        -crop "$(( $5 / 15 ))x$(( $6 / 15 ))+$(( $3 / 15 ))+$(( $4 / 15 ))" +repage "$2"
}

# count_colour FILE RRGGBB [CROP]: how many pixels of that exact colour a picture holds.
count_colour() {
    /usr/bin/convert "$1" ${3:+-crop "$3" +repage} -format %c histogram:info:- \
        | awk -v c="#$2" 'toupper($3) == c {sub(":", "", $1); n += $1} END {print n + 0}'
}

# choose_colour HTML: answers the open colour dialog with a colour, or cancels it for "cancel".
choose_colour() {
    dialog=$(wait_window "Select Color")
    if [ "$1" = cancel ]; then
        xdotool windowactivate --sync "$dialog" key alt+h ctrl+a type "#ff0000"
        xdotool key Escape
    else
        xdotool windowactivate --sync "$dialog" key alt+h ctrl+a
        xdotool type "$1"
        xdotool key Return
    fi
    wait_gone "Select Color"
}

TEXT1="1920 360 3015 255"
FONT_CHANGE="3120 1680 975 255"   # Command1, inside Frame1 at 240, 960
BACK_CHANGE="3120 2400 975 255"   # Command2
SIZE="2400 3000 495 285"          # Text2
OK="3840 4440 1455 375"
BACK="2280 4440 1455 375"

start_app
main=$(wait_window "Glimmerwick ")
open_menu "$main" alt+f
xdotool key Right Down Return # New, Text-Based Screen Saver
st=$(wait_window "Stationary Text")
expect_visible "Glimmerwick " "Stationary Text"
[ "$(inside_size "$st")" = "369x331" ] || fail "text setup is $(inside_size "$st")"
xdotool windowactivate --sync "$st" key alt+F4
sleep 0.3
expect_visible "Glimmerwick " "Stationary Text"

# Without text the options are dead: OK shows nothing.
click_control "$st" $OK
sleep 0.3
expect_visible "Glimmerwick " "Stationary Text"

xdotool type --delay 10 "Have a good day, see you soon! and then some"
click_control "$st" $FONT_CHANGE
choose_colour "#ffff00"
click_control "$st" $FONT_CHANGE
choose_colour cancel
click_control "$st" $BACK_CHANGE
choose_colour "#000080"
[ "$(pixel_in "$st" 2647 1807)" = "FFFF00" ] || fail "font swatch is $(pixel_in "$st" 2647 1807)"
[ "$(pixel_in "$st" 2647 2527)" = "000080" ] || fail "background swatch is $(pixel_in "$st" 2647 2527)"
click_control "$st" $SIZE
xdotool key ctrl+a type "60"
xdotool key shift+Tab shift+Tab # Back, then OK: the focus order ends in Text2
sleep 0.3
snapshot "$st" "$WORK/before.png" 0 0 5535 4965

xdotool key space
show=$(wait_window "Form1")
expect_visible "Glimmerwick " "Form1"
[ "$(inside_size "$show")" = "$SCREEN_SIZE" ] || fail "show is $(inside_size "$show")"
wait_pointer hidden
sleep 0.3
/usr/bin/import -display "$DISPLAY" -window root "$WORK/show.png"
[ "$(pixel_at 5 5)" = "000080" ] || fail "background is $(pixel_at 5 5)"
all=$(count_colour "$WORK/show.png" FFFF00)
band=$(count_colour "$WORK/show.png" FFFF00 785x249+0+240)
[ "$all" -gt 1000 ] || fail "hardly any text drawn: $all pixels"
[ "$band" -eq "$all" ] || fail "$(( all - band )) text pixels outside the band"
# The text is cut to 30 characters, so "and then some" never shows below "see you soon!".
lower=$(count_colour "$WORK/show.png" FFFF00 785x49+0+440)
[ "$lower" -eq 0 ] || fail "a third line was drawn"

click_in "$show" 900 700
wait_gone "Form1"
expect_visible "Glimmerwick " "Stationary Text"
wait_pointer shown
sleep 0.3
# Everything above the buttons: whether OK shows the focus depends on the window manager.
snapshot "$st" "$WORK/after.png" 0 0 5535 4320
/usr/bin/convert "$WORK/before.png" -crop 369x288+0+0 +repage "$WORK/entries.png"
changed=$(/usr/bin/compare -metric AE "$WORK/entries.png" "$WORK/after.png" null: 2>&1 || true)
[ "$changed" -lt 40 ] || fail "the text setup came back changed ($changed pixels)"

# A size that is not a number: a note, no show, the pointer stays.
click_control "$st" $SIZE
xdotool key ctrl+a type "big"
click_control "$st" $OK
box=$(wait_window "Error:")
[ "$(pointer_state)" = shown ] || fail "pointer hidden under the note"
expect_visible "Glimmerwick " "Stationary Text" "Error:"
xdotool windowactivate --sync "$box" key Return
wait_gone "Error:"
expect_visible "Glimmerwick " "Stationary Text"
click_control "$st" $SIZE
xdotool key ctrl+a type "60"

# Back, then the menu again: the same entries.
click_control "$st" $BACK
expect_visible "Glimmerwick "
open_menu "$main" alt+f
xdotool key Right Down Return
st=$(wait_window "Stationary Text")
[ "$(pixel_in "$st" 2647 1807)" = "FFFF00" ] || fail "font colour lost after Back"
sleep 0.3
snapshot "$st" "$WORK/again.png" 0 0 5535 4320
changed=$(/usr/bin/compare -metric AE "$WORK/entries.png" "$WORK/again.png" null: 2>&1 || true)
[ "$changed" -lt 40 ] || fail "the entries changed after Back ($changed pixels)"

open_menu "$main" alt+f
xdotool key e # &Exit
wait_exit 0
echo PASS
