#!/bin/bash
# The program starts on its main window alone; the About screen covers the screen in blue
# and its Exit brings the main window back; Future? shows its note; File, Exit and the close
# box each end the program with status 0; a session that asks for Wayland gets it on X11.
. "$(dirname "$0")/lib.sh"
start_x

start_app
main=$(wait_window "Glimmerwick ")
[ "$(xdotool search --onlyvisible --class glimmerwick | wc -l)" -eq 1 ] || fail "more than one window at start"
# 306 pixels inside, in its own border.
[ "$(window_width "$main")" -eq 312 ] || fail "main window is $(window_width "$main") pixels wide"

open_menu "$main" alt+f
xdotool key a # &About
about=$(wait_window "Select A Preconstructed Screen Saver...")
wait_gone "Glimmerwick "
[ "$(inside_size "$about")" = "$SCREEN_SIZE" ] || fail "about screen is $(inside_size "$about")"
[ "$(pixel_at 5 5)" = "0000FF" ] || fail "about screen is not blue: $(pixel_at 5 5)"
click_control "$about" "push button=Exit"
main=$(wait_window "Glimmerwick ")
wait_gone "Select A Preconstructed Screen Saver..."

open_menu "$main" alt+f
xdotool key Down Down Return # New, &About, Future?
box=$(wait_window "Future:")
xdotool windowactivate --sync "$box" key Return
wait_gone "Future:"

open_menu "$main" alt+f
xdotool key e # &Exit
wait_exit 0

start_app
main=$(wait_window "Glimmerwick ")
xdotool windowactivate --sync "$main" key alt+F4
wait_exit 0

# In a Wayland session that asks every program for Wayland, it comes up on X11 (XWayland).
(cd "$WORK" && QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-0 exec "$GLIMMERWICK") >"$WORK/app.log" 2>&1 &
APP_PID=$!
main=$(wait_window "Glimmerwick ")
xdotool windowactivate --sync "$main" key alt+F4
wait_exit 0
echo PASS
