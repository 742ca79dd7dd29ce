#!/bin/bash
# Renders a screenshot of each of the program's screens into docs/, on a 1024 x 768 Xvfb with
# openbox, driving the real program with xdotool. Regenerate them whenever a form changes.
#
# usage: scripts/screenshots.sh [path/to/glimmerwick]   (default: a release build of the checkout)
#
# Each screen is one function shot_NAME that goes there from the main window, saves
# docs/NAME.png and comes back; SHOTS lists them in order.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-}
if [ -z "$binary" ]; then
    "$root/scripts/install-deps.sh" --tests
    cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$root/build/release" >/dev/null
    binary=$root/build/release/glimmerwick
fi
SCREEN_SIZE=1024x768
. "$root/tests/desktop/lib.sh" "$binary"
docs=$root/docs

# save SHOT FILE: stores a capture without its metadata, as an 8-bit palette picture where that
# looks the same (at least 44 dB PSNR: antialiased text keeps its look, smooth shades would band).
save() {
    /usr/bin/convert "$1" -strip +dither -colors 256 PNG8:"$WORK/palette.png"
    psnr=$(/usr/bin/compare -metric PSNR "$1" "$WORK/palette.png" null: 2>&1 || true)
    if awk -v p="$psnr" 'BEGIN {exit !(p == "inf" || p + 0 >= 44)}'; then
        cp "$WORK/palette.png" "$2"
    else
        /usr/bin/convert "$1" -strip "$2"
    fi
    echo "wrote ${2#"$root"/}"
}

# settled SHOT: true when the capture is the same as the one before it (the program has
# finished drawing).
settled() {
    current=$(/usr/bin/convert "$1" -depth 8 rgb:- | md5sum)
    [ "$current" = "$previous" ] && return 0
    previous=$current
    return 1
}

# capture_when TEST FILE [GEOMETRY]: captures the screen, or the part WIDTHxHEIGHT+X+Y of it,
# until TEST SHOT accepts a capture, and saves that one as FILE.
capture_when() {
    previous=
    for _ in $(seq 100); do
        /usr/bin/import -display "$DISPLAY" -window root ${3:+-crop "$3"} +repage "$WORK/shot.png"
        if "$1" "$WORK/shot.png"; then
            save "$WORK/shot.png" "$2"
            return 0
        fi
        sleep 0.05
    done
    fail "no capture came out right for $2"
}

# capture FILE [GEOMETRY]: saves the screen, or part of it, once two captures in a row come
# out the same.
capture() {
    capture_when settled "$@"
}

# colour_in SHOT X Y: the colour of one pixel of a capture, as RRGGBB.
colour_in() {
    /usr/bin/convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6
}

# area_of WINDOW...: the geometry WIDTHxHEIGHT+X+Y that holds these windows, frames included.
area_of() {
    for id in "$@"; do
        read -r X Y WIDTH HEIGHT <<<"$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x = $NF}
            /Absolute upper-left Y/ {y = $NF} /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}')"
        extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
        IFS=, read -r left right top bottom <<<"${extents:-0,0,0,0}"
        echo "$((X - left)) $((Y - top)) $((X + WIDTH + right)) $((Y + HEIGHT + bottom))"
    done | awk 'NR == 1 || $1 < x0 {x0 = $1} NR == 1 || $2 < y0 {y0 = $2}
                NR == 1 || $3 > x1 {x1 = $3} NR == 1 || $4 > y1 {y1 = $4}
                END {printf "%dx%d+%d+%d\n", x1 - x0, y1 - y0, x0, y0}'
}

# program_area: the geometry that holds every visible window of the program.
program_area() {
    # shellcheck disable=SC2046 # one word per window id
    area_of $(xdotool search --onlyvisible --class glimmerwick)
}

# Keeps the pointer off the controls so that nothing is drawn hovered.
park_pointer() {
    xdotool mousemove 1023 767
}

# wait_windows COUNT: waits until the program shows at least COUNT windows (menus included).
wait_windows() {
    for _ in $(seq 100); do
        [ "$(xdotool search --onlyvisible --class glimmerwick | wc -l)" -ge "$1" ] && return 0
        sleep 0.02
    done
    fail "fewer than $1 windows"
}

# new_saver DOWNS: File, New, then the item DOWNS places below Picture-Based Screen Saver.
new_saver() {
    open_menu "$main" alt+f
    xdotool key Right # opens New
    wait_windows 3
    for _ in $(seq "$1"); do xdotool key Down; done
    xdotool key Return
}

# to_chooser [OPTION]: from the main window through the type chooser, with that option chosen,
# and its OK.
to_chooser() {
    new_saver 0
    chooser=$(wait_window "Choose Type...")
    [ -z "${1:-}" ] && return 0
    click_control "$chooser" "radio button=$1"
    click_control "$chooser" "push button=OK"
}

# chooser_to_main: Cancel on the type chooser.
chooser_to_main() {
    chooser=$(wait_window "Choose Type...")
    click_control "$chooser" "push button=Cancel"
    main=$(wait_window "Glimmerwick ")
}

# Each picker opens at the program's folder of pictures, sorted by name:
# 1 aurora.jpg, 2 dunes.bmp, 3 greeting.gif, 4 sunrise.jpg. Smooth shades and flat colours keep
# the full-screen shots small.
# A folder of a fixed name, where it is free, keeps the folder list the same from run to run.
make_pictures() {
    if mkdir /tmp/Pictures 2>/dev/null; then
        pictures=/tmp/Pictures
        trap 'rm -rf /tmp/Pictures; cleanup' EXIT
    else
        pictures=$WORK/Pictures
        mkdir "$pictures"
    fi
    /usr/bin/convert -seed 11 -size 640x480 plasma:steelblue-seagreen -blur 0x6 -fill white -stroke navy \
        -draw "circle 470,130 470,190" "$pictures/aurora.jpg"
    /usr/bin/convert -size 640x480 gradient:gold-orangered \( -size 640x200 gradient:sienna-saddlebrown \) \
        -gravity south -composite -fill lightyellow -draw "circle 470,110 470,150" BMP3:"$pictures/dunes.bmp"
    /usr/bin/convert -size 640x480 xc:lightcyan -fill none -stroke steelblue -strokewidth 24 \
        -draw "rectangle 12,12 627,467" -stroke none -font DejaVu-Sans-Bold -pointsize 110 -fill navy \
        -gravity center -annotate 0 "Hello!" "$pictures/greeting.gif"
    /usr/bin/convert -size 640x480 gradient:orchid-lightyellow -fill orange -stroke white -strokewidth 8 \
        -draw "circle 320,300 320,380" "$pictures/sunrise.jpg"
}

# pick_file WINDOW DOWNS: clicks the first file listed and goes DOWNS rows on.
pick_file() {
    click_control "$1" "list item=aurora.jpg"
    for _ in $(seq "$2"); do xdotool key Down; done
}

# shows_picture SHOT: settled, with a picture drawn at the screen's middle.
shows_picture() {
    settled "$1" && [ "$(colour_in "$1" 400 300)" != 000000 ]
}

# moving_whole SHOT: the moving frame, 473 x 361 pixels, is wholly on the screen.
moving_whole() {
    [ "$(/usr/bin/convert "$1" -fuzz 10% -trim -format %wx%h info:)" = 473x361 ]
}

# --- main window ------------------------------------------------------------------------

shot_main_window() {
    park_pointer
    capture "$docs/main-window.png" "$(program_area)"
}

shot_main_menu() {
    open_menu "$main" alt+f
    xdotool key Right # opens New
    wait_windows 3
    capture "$docs/main-menu.png" "$(program_area)"
    xdotool key Escape Escape Escape
}

shot_about_screen() {
    open_menu "$main" alt+f
    xdotool key a # &About
    about=$(wait_window "Select A Preconstructed Screen Saver...")
    park_pointer
    capture "$docs/about-screen.png"
    xdotool windowactivate --sync "$about" key space # its Exit button has the focus
    main=$(wait_window "Glimmerwick ")
}

# --- still picture -----------------------------------------------------------------------

to_still_picker() {
    to_chooser "Single, Non-Moving Picture"
    picker=$(wait_window "Open Picture:")
    pick_file "$picker" 1 # dunes.bmp
}

still_picker_to_main() {
    click_control "$picker" "push button=Cancel"
    chooser_to_main
}

shot_type_chooser() {
    to_chooser
    park_pointer
    capture "$docs/type-chooser.png" "$(program_area)"
    chooser_to_main
}

shot_still_picker() {
    to_still_picker
    park_pointer
    capture "$docs/still-picker.png" "$(program_area)"
    still_picker_to_main
}

shot_still_show() {
    to_still_picker
    click_control "$picker" "push button=Add Picture"
    wait_window "Form1" >/dev/null
    park_pointer
    capture_when shows_picture "$docs/still-show.png"
    click_control "$(wait_window "Form1")" "image=Picture"
    picker=$(wait_window "Open Picture:")
    still_picker_to_main
}

# --- moving picture ----------------------------------------------------------------------

to_direction() {
    to_chooser "Single Moving Picture"
    direction=$(wait_window "Choose Direction:")
    click_control "$direction" "radio button=Diagonal (Top Left To Bottom Right)"
}

direction_to_main() {
    click_control "$direction" "push button=Back"
    chooser_to_main
}

to_moving_picker() {
    to_direction
    click_control "$direction" "push button=OK"
    picker=$(wait_window "Open Picture:")
    pick_file "$picker" 3 # sunrise.jpg
}

moving_picker_to_main() {
    click_control "$picker" "push button=Cancel"
    direction=$(wait_window "Choose Direction:")
    direction_to_main
}

shot_direction_chooser() {
    to_direction
    park_pointer
    capture "$docs/direction-chooser.png" "$(program_area)"
    direction_to_main
}

shot_moving_picker() {
    to_moving_picker
    park_pointer
    capture "$docs/moving-picker.png" "$(program_area)"
    moving_picker_to_main
}

# The picture never stands still: any capture with the whole frame on the screen will do.
shot_moving_show() {
    to_moving_picker
    click_control "$picker" "push button=OK"
    wait_window "Form1" >/dev/null
    park_pointer
    capture_when moving_whole "$docs/moving-show.png"
    click_corner "$(wait_window "Form1")"
    picker=$(wait_window "Open Picture:")
    moving_picker_to_main
}

# --- slide show --------------------------------------------------------------------------

# to_count: three pictures, two seconds each.
to_count() {
    to_chooser "Several Alternating Pictures"
    count=$(wait_window "Choose:")
    click_control "$count" "combo box=Number Of Pictures:"
    wait_windows 2
    xdotool key 3 Return
    click_control "$count" "combo box=Delay Interval (in seconds):" # Delay Interval
    wait_windows 2
    xdotool key 2 Return
}

count_to_main() {
    click_control "$count" "push button=Cancel"
    chooser_to_main
}

# to_list: the list for three pictures: greeting.gif, aurora.jpg, dunes.bmp.
to_list() {
    to_count
    click_control "$count" "push button=OK"
    list=$(wait_window "Open Pictures:")
    for downs in 2 0 1; do
        pick_file "$list" "$downs"
        click_control "$list" "push button=Add Picture"
        for _ in $(seq 100); do
            [ "$(xdotool getactivewindow)" = "$list" ] && break
            sleep 0.02
        done
    done
}

list_to_main() {
    click_control "$list" "push button=Back"
    count=$(wait_window "Choose:")
    count_to_main
}

shot_slide_count() {
    to_count
    park_pointer
    capture "$docs/slide-count.png" "$(program_area)"
    count_to_main
}

shot_slide_list() {
    to_list
    park_pointer
    capture "$docs/slide-list.png" "$(program_area)"
    list_to_main
}

shot_slide_show() {
    to_list
    click_control "$list" "push button=OK"
    wait_window "Form1" >/dev/null
    park_pointer
    capture_when shows_picture "$docs/slide-show.png"
    click_control "$(wait_window "Form1")" "image=Picture"
    count=$(wait_window "Choose:")
    count_to_main
}

# --- text --------------------------------------------------------------------------------

TEXT="Sweet dreams, see you soon!"
FONT_COLOUR="#ffd700"
BACK_COLOUR="#000080"

# choose_colour N COLOUR [SHOT]: opens the colour dialog from the Nth Change button (1: the
# font's, 2: the background's), types the colour into its HTML field, saves SHOT of the dialog
# if given, and takes the colour.
choose_colour() {
    click_control "$setup" "push button=Change" "$1"
    dialog=$(wait_window "Select Color")
    xdotool windowactivate --sync "$dialog" key alt+h ctrl+a
    xdotool type "$2"
    if [ -n "${3:-}" ]; then
        park_pointer
        capture "$3" "$(area_of "$dialog")"
    fi
    xdotool key Return
    wait_gone "Select Color"
}

# to_text_setup [DIALOG_SHOT]: the text setup with text, colours and a size.
to_text_setup() {
    new_saver 1 # Text-Based Screen Saver
    setup=$(wait_window "Stationary Text")
    click_control "$setup" "text=What to say:"
    xdotool key ctrl+a
    xdotool type --delay 10 "$TEXT"
    choose_colour 1 "$FONT_COLOUR"
    choose_colour 2 "$BACK_COLOUR" "${1:-}"
    click_control "$setup" "text=Font Size:"
    xdotool key ctrl+a type "48"
}

text_setup_to_main() {
    click_control "$setup" "push button=Back"
    main=$(wait_window "Glimmerwick ")
}

shot_text_setup() {
    to_text_setup
    park_pointer
    capture "$docs/text-setup.png" "$(area_of "$setup")"
    text_setup_to_main
}

shot_colour_dialog() {
    to_text_setup "$docs/colour-dialog.png"
    text_setup_to_main
}

# shows_text SHOT: settled, on the chosen background.
shows_text() {
    settled "$1" && [ "$(colour_in "$1" 5 5)" = "$(echo "${BACK_COLOUR#\#}" | tr a-f A-F)" ]
}

shot_text_show() {
    to_text_setup
    click_control "$setup" "push button=OK"
    wait_window "Form1" >/dev/null
    park_pointer
    capture_when shows_text "$docs/text-show.png"
    click_corner "$(wait_window "Form1")"
    setup=$(wait_window "Stationary Text")
    text_setup_to_main
}

SHOTS="main_window main_menu about_screen type_chooser still_picker still_show direction_chooser
       moving_picker moving_show slide_count slide_list slide_show text_setup colour_dialog text_show"

mkdir -p "$docs"
make_pictures
start_x
APP_DIR=$pictures start_app
main=$(wait_window "Glimmerwick ")
for shot in $SHOTS; do
    "shot_$shot"
done
open_menu "$main" alt+f
xdotool key e # &Exit
wait_exit 0
