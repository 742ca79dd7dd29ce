#!/bin/bash
# File, New, Text-Based Screen Saver opens the text setup beside the main window; typing text
# brings its options to life; OK shows the text full screen in the chosen colours with the
# pointer hidden, and a click brings the setup back with its entries. A font size that is not
# a number is refused with a note and no show.
. "$(dirname "$0")/lib.sh"
start_x

# snapshot WINDOW FILE [HEIGHT]: a picture of the window's inside, or of its top HEIGHT rows.
snapshot() {
    /usr/bin/import -display "$DISPLAY" -window "$1" ${3:+-crop "$(window_width "$1")x$3+0+0"} +repage "$2"
}

# above_buttons WINDOW: the height of the part of the text setup above its OK button.
above_buttons() {
    place=$(place_of "$1" "push button=OK")
    echo "$place" | awk '{print $2}'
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

FONT_CHANGE=("push button=Change" 1)
BACK_CHANGE=("push button=Change" 2)
FONT_SWATCH=("label=Font Color:" 2)        # the label comes first, then its swatch
BACK_SWATCH=("label=Background Color:" 2)
SIZE="text=Font Size:"
OK="push button=OK"
BACK="push button=Back"

start_app
main=$(wait_window "Glimmerwick ")
open_menu "$main" alt+f
xdotool key Right Down Return # New, Text-Based Screen Saver
st=$(wait_window "Stationary Text")
expect_visible "Glimmerwick " "Stationary Text"
# 369 x 331 inside, in its own border and title bar.
[ "$(inside_size "$st")" = "375x356" ] || fail "text setup is $(inside_size "$st")"
xdotool windowactivate --sync "$st" key alt+F4
sleep 0.3
expect_visible "Glimmerwick " "Stationary Text"

# Without text the options are dead: OK shows nothing.
click_control "$st" "$OK"
sleep 0.3
expect_visible "Glimmerwick " "Stationary Text"

xdotool type --delay 10 "Have a good day, see you soon! and then some"
click_control "$st" "${FONT_CHANGE[@]}"
choose_colour "#ffff00"
click_control "$st" "${FONT_CHANGE[@]}"
choose_colour cancel
click_control "$st" "${BACK_CHANGE[@]}"
choose_colour "#000080"
[ "$(colour_of "$st" "${FONT_SWATCH[@]}")" = "FFFF00" ] || fail "font swatch is $(colour_of "$st" "${FONT_SWATCH[@]}")"
[ "$(colour_of "$st" "${BACK_SWATCH[@]}")" = "000080" ] || fail "background swatch is $(colour_of "$st" "${BACK_SWATCH[@]}")"
click_control "$st" "$SIZE"
xdotool key ctrl+a type "60"
xdotool key shift+Tab shift+Tab # Back, then OK: the focus order ends in Text2
sleep 0.3
snapshot "$st" "$WORK/before.png"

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

click_corner "$show"
wait_gone "Form1"
expect_visible "Glimmerwick " "Stationary Text"
wait_pointer shown
sleep 0.3
# Everything above the buttons: whether OK shows the focus depends on the window manager.
above=$(above_buttons "$st")
snapshot "$st" "$WORK/after.png" "$above"
/usr/bin/convert "$WORK/before.png" -crop "$(window_width "$st")x$above+0+0" +repage "$WORK/entries.png"
changed=$(/usr/bin/compare -metric AE "$WORK/entries.png" "$WORK/after.png" null: 2>&1 || true)
[ "$changed" -lt 40 ] || fail "the text setup came back changed ($changed pixels)"

# A size that is not a number: a note, no show, the pointer stays.
click_control "$st" "$SIZE"
xdotool key ctrl+a type "big"
click_control "$st" "$OK"
box=$(wait_window "Error:")
[ "$(pointer_state)" = shown ] || fail "pointer hidden under the note"
expect_visible "Glimmerwick " "Stationary Text" "Error:"
xdotool windowactivate --sync "$box" key Return
wait_gone "Error:"
expect_visible "Glimmerwick " "Stationary Text"
click_control "$st" "$SIZE"
xdotool key ctrl+a type "60"

# Back, then the menu again: the same entries.
click_control "$st" "$BACK"
expect_visible "Glimmerwick "
open_menu "$main" alt+f
xdotool key Right Down Return
st=$(wait_window "Stationary Text")
[ "$(colour_of "$st" "${FONT_SWATCH[@]}")" = "FFFF00" ] || fail "font colour lost after Back"
sleep 0.3
snapshot "$st" "$WORK/again.png" "$above"
changed=$(/usr/bin/compare -metric AE "$WORK/entries.png" "$WORK/again.png" null: 2>&1 || true)
[ "$changed" -lt 40 ] || fail "the entries changed after Back ($changed pixels)"

open_menu "$main" alt+f
xdotool key e # &Exit
wait_exit 0
echo PASS
