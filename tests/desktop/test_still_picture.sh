#!/bin/bash
# The still-picture saver as a new user meets it: File, New, Picture-Based Screen Saver,
# "Single, Non-Moving Picture", pick a picture, Add Picture; the picture fills 801 x 601
# pixels at the top left of a black screen with the pointer hidden; a click brings back
# the picker with its selection and the pointer; a second add replaces the picture; a file
# that holds no picture is explained in two boxes, with the pointer drawn.
. "$(dirname "$0")/lib.sh"
start_x

# The picker opens at the program's current folder: start the program in a folder of pictures.
PICS=$WORK/pictures
mkdir -p "$PICS"
/usr/bin/convert -size 200x50 xc:red xc:lime +append \( -size 200x50 xc:blue xc:white +append \) -append \
    BMP3:"$PICS/first.bmp"
/usr/bin/convert -size 64x64 xc:yellow BMP3:"$PICS/second.bmp"
echo "no picture in here" > "$PICS/third.bmp.txt"
APP_DIR=$PICS

# The show as it must look with the quarters picture: stretched over 801 x 601, black beyond.
FIRST=(100,75=FF0000 700,75=00FF00 100,525=0000FF 700,525=FFFFFF 800,600=FFFFFF
       801,300=000000 300,601=000000 1023,767=000000)
SECOND=(0,0=FFFF00 400,300=FFFF00 800,600=FFFF00 801,600=000000 800,601=000000 1023,767=000000)

start_app
main=$(wait_window "Glimmerwick ")
chooser=$(open_type_chooser "$main")
click_control "$chooser" "radio button=Single, Non-Moving Picture"    # "Single, Non-Moving Picture"
click_control "$chooser" "push button=OK"
picker=$(wait_window "Open Picture:")
expect_visible "Open Picture:"
# 321 x 276 inside, in its own border and title bar.
[ "$(inside_size "$picker")" = "327x301" ] || fail "picker is $(inside_size "$picker")"
wait_pointer shown

click_control "$picker" "list item=first.bmp"
click_control "$picker" "push button=Add Picture"
expect_visible "Form1"
wait_pixels "${FIRST[@]}"
wait_pointer hidden

click_beside "$(wait_window "Form1")" "image=Picture" # the black margin
expect_visible "Open Picture:"
wait_pointer shown

# The selection survived: Add Picture alone puts the same picture up again.
click_control "$picker" "push button=Add Picture"
expect_visible "Form1"
wait_pixels "${FIRST[@]}"
wait_pointer hidden
click_control "$(wait_window "Form1")" "image=Picture"
expect_visible "Open Picture:"
wait_pointer shown

click_control "$picker" "list item=first.bmp"
xdotool key Down                              # second.bmp
click_control "$picker" "push button=Add Picture"
expect_visible "Form1"
wait_pixels "${SECOND[@]}"
wait_pointer hidden
click_control "$(wait_window "Form1")" "image=Picture"
expect_visible "Open Picture:"
wait_pointer shown

# A listed file that holds no picture: two boxes with the pointer drawn, then the picker.
click_control "$picker" "list item=first.bmp"
xdotool key Down Down                         # third.bmp.txt
click_control "$picker" "push button=Add Picture"
error=$(wait_window "Error:")
wait_pointer shown
xdotool windowactivate --sync "$error" key Return
note=$(wait_window "Note:")
wait_pointer shown
xdotool windowactivate --sync "$note" key Return
expect_visible "Open Picture:"
echo PASS
