#!/bin/bash
# Every control of every window, menu items included, has an accessible name, as a screen
# reader reads the program from outside through the accessibility bus (AT-SPI).
# Skips (status 77) where the accessibility bus or its Python reader is not installed.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
start_x

# Pictures for the pickers to list; the program starts in their folder.
PICS=$WORK/pictures
mkdir -p "$PICS/Sub"
/usr/bin/convert -size 64x48 xc:red BMP3:"$PICS/first.bmp"
/usr/bin/convert -size 64x48 xc:blue BMP3:"$PICS/second.bmp"
APP_DIR=$PICS

# check_window TITLE [ROLE=NAME...]: reads the visible window TITLE through AT-SPI; fails on
# any unnamed control and on any ROLE=NAME that is not in it (a pair given twice asks for two;
# NAME may hold * and ?). The drive list is named "Drive".
check_window() {
    read_bus atspi_names "window '$1'" "$@"
}

# new_saver KEYS: File, New, then KEYS in the New menu.
new_saver() {
    open_menu "$main" alt+f
    xdotool key Right "$@"
}

# Each road brings windows up from the keyboard, checks them, and goes back to the main
# window, whose id it leaves in $main.
road_main_window() {
    check_window "Glimmerwick "
}

road_about_screen() {
    open_menu "$main" alt+f
    xdotool key a # &About
    wait_window "Select A Preconstructed Screen Saver..." >/dev/null
    check_window "Select A Preconstructed Screen Saver..."
    xdotool key space # its Exit button has the focus
    main=$(wait_window "Glimmerwick ")
}

road_type_chooser() {
    chooser=$(open_type_chooser "$main")
    check_window "Choose Type..." \
        "label=Please select what type of picture-based screen saver you would like:" \
        "radio button=Single, Non-Moving Picture" "radio button=Single Moving Picture" \
        "radio button=Several Alternating Pictures" "push button=OK" "push button=Cancel"
    keys "$chooser" Tab Tab space # from the first option to Cancel
    main=$(wait_window "Glimmerwick ")
}

# The still-picture picker and its show; Enter in the file list takes the first picture.
road_still_picker() {
    keys "$(open_type_chooser "$main")" alt+o # "Single, Non-Moving Picture" is chosen
    picker=$(wait_window "Open Picture:")
    check_window "Open Picture:" "combo box=Drive" "list=Folders" "list=Files" \
        "push button=Add Picture" "push button=Cancel"
    keys "$picker" Tab Tab Return # the folder list, the file list, its first file
    expect_visible "Form1"
    check_window "Form1" "image=Picture"
    click_corner "$(wait_window "Form1")"
    picker=$(wait_window "Open Picture:")
    keys "$picker" Tab Tab space # from the file list to Cancel
    keys "$(wait_window "Choose Type...")" Tab Tab space
    main=$(wait_window "Glimmerwick ")
}

# The text setup, its options once there is text, and the text show.
road_text_setup() {
    new_saver Down Return # Text-Based Screen Saver
    setup=$(wait_window "Stationary Text")
    check_window "Stationary Text" "label=What to say:" "text=What to say:" "panel=Options:" \
        "label=Font Color:" "label=Font Color:" "push button=Change" \
        "label=Background Color:" "label=Background Color:" "push button=Change" \
        "label=Font Size:" "text=Font Size:" "push button=OK" "push button=Back"
    keys "$setup" H i alt+o
    expect_visible "Glimmerwick " "Form1"
    check_window "Form1" "label=Hi"
    click_corner "$(wait_window "Form1")"
    setup=$(wait_window "Stationary Text")
    keys "$setup" shift+Tab shift+Tab space # from the text box back round to Back
    wait_gone "Stationary Text"
    main=$(wait_window "Glimmerwick ")
}

# The roads below go back by clicks: where the focus stands on coming back to a form is
# that form's own business.
road_direction_chooser() {
    keys "$(open_type_chooser "$main")" Down alt+o # "Single Moving Picture"
    wait_window "Choose Direction:" >/dev/null
    check_window "Choose Direction:" \
        "radio button=Right To Left" "radio button=Left To Right" "radio button=Down" "radio button=Up" \
        "radio button=Diagonal (Top Right To Bottom Left)" "radio button=Diagonal (Top Left To Bottom Right)" \
        "radio button=Diagonal (Bottom Left To Top Right)" "radio button=Diagonal (Bottom Right To Top Left)" \
        "push button=OK" "push button=Back"
    click_control "$(wait_window "Choose Direction:")" "push button=Back"
    click_control "$(wait_window "Choose Type...")" "push button=Cancel"
    main=$(wait_window "Glimmerwick ")
}

# The moving-picture picker and its show; Enter in the file list takes the first picture.
# The direction chooser and the picker stay loaded between visits with the focus where it was
# left, so this road reaches the file list by a click and OK by its access key.
road_moving_picker() {
    keys "$(open_type_chooser "$main")" Down alt+o
    keys "$(wait_window "Choose Direction:")" alt+o
    picker=$(wait_window "Open Picture:")
    check_window "Open Picture:" "combo box=Drive" "list=Folders" "list=Files" \
        "push button=OK" "push button=Cancel"
    click_control "$picker" "list item=first.bmp"
    keys "$picker" Return
    # The picker stays visible under a running moving show; the show's click hides the show.
    expect_visible "Form1" "Open Picture:"
    check_window "Form1" "image=Picture"
    click_corner "$(wait_window "Form1")"
    expect_visible "Open Picture:"
    click_control "$(wait_window "Open Picture:")" "push button=Cancel"
    click_control "$(wait_window "Choose Direction:")" "push button=Back"
    click_control "$(wait_window "Choose Type...")" "push button=Cancel"
    main=$(wait_window "Glimmerwick ")
}

road_count_and_delay() {
    keys "$(open_type_chooser "$main")" Down Down alt+o # "Several Alternating Pictures"
    wait_window "Choose:" >/dev/null
    check_window "Choose:" \
        "label=Choose how many pictures you want to add and also choose how long (in seconds) the delay time will be:" \
        "label=Number Of Pictures:" "combo box=Number Of Pictures:" \
        "label=Delay Interval (in seconds):" "combo box=Delay Interval (in seconds):" \
        "push button=OK" "push button=Cancel"
    click_control "$(wait_window "Choose:")" "push button=Cancel"
    click_control "$(wait_window "Choose Type...")" "push button=Cancel"
    main=$(wait_window "Glimmerwick ")
}

# pick_count_and_delay KEY KEY: on the count and delay form, whose focus opens on OK, opens
# each list with Enter, moves with the key given and picks with Enter, then presses OK.
pick_count_and_delay() {
    keys "$(wait_window "Choose:")" Tab Tab Return "$1" Return Tab Return "$2" Return alt+o
}

# Ten pictures: the list opens with all ten slots.
road_picture_list() {
    keys "$(open_type_chooser "$main")" Down Down alt+o
    pick_count_and_delay End Home # 10 pictures, 1 second
    wait_window "Open Pictures:" >/dev/null
    slots=()
    for n in 1 2 3 4 5 6 7 8 9 10; do
        slots+=("label=Pic $n:" "text=Pic $n:")
    done
    check_window "Open Pictures:" "combo box=Drive" "list=Folders" "list=Files" \
        "push button=Add Picture" "push button=Back" "push button=OK" "push button=Reset Pics" \
        "panel=Preview:" "image=Picture" "${slots[@]}"
    click_control "$(wait_window "Open Pictures:")" "push button=Back"
    # Picked, the two lists keep their labels' names.
    wait_window "Choose:" >/dev/null
    check_window "Choose:" "combo box=Number Of Pictures:" "combo box=Delay Interval (in seconds):"
    click_control "$(wait_window "Choose:")" "push button=Cancel"
    click_control "$(wait_window "Choose Type...")" "push button=Cancel"
    main=$(wait_window "Glimmerwick ")
}

# Two pictures, both added by Enter in the file list, and the slide show of them.
road_slide_show() {
    keys "$(open_type_chooser "$main")" Down Down alt+o
    pick_count_and_delay Home Home # 2 pictures, 1 second
    keys "$(wait_window "Open Pictures:")" Tab Tab Return Return alt+o
    expect_visible "Form1"
    check_window "Form1"
    click_corner "$(wait_window "Form1")"
    click_control "$(wait_window "Choose:")" "push button=Cancel"
    click_control "$(wait_window "Choose Type...")" "push button=Cancel"
    main=$(wait_window "Glimmerwick ")
}

# The roads to run, in order; GLIMMERWICK_ROADS runs a list of one's own.
ROADS="main_window about_screen type_chooser still_picker text_setup direction_chooser moving_picker count_and_delay picture_list slide_show"

start_app
main=$(wait_window "Glimmerwick ")
for road in ${GLIMMERWICK_ROADS:-$ROADS}; do
    echo "== $road"
    "road_$road"
done
open_menu "$main" alt+f
xdotool key e # &Exit
wait_exit 0
echo PASS
