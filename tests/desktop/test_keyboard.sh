#!/bin/bash
# Walked as a keyboard-only user would, with the accessibility bus (AT-SPI) to see what the
# focus and a screen reader see: Enter presses the focused button, the drive list has a name
# of its own, the picture list for three pictures keeps the focus and what it reports as
# showing inside its window, and a picture copied into the open folder shows in the file list
# with the selection kept. Skips (status 77) where the accessibility bus or its reader is missing.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
start_x

PICS=$WORK/pictures
mkdir -p "$PICS"
/usr/bin/convert -size 64x48 xc:red BMP3:"$PICS/first.bmp"
/usr/bin/convert -size 64x48 xc:blue BMP3:"$PICS/second.bmp"
APP_DIR=$PICS

# probe TITLE COMMAND [ARG...]: reads the window TITLE through AT-SPI (see atspi_probe.py).
probe() {
    read_bus atspi_probe "window '$1': $2" "$@"
}

start_app
main=$(wait_window "Glimmerwick ")

# The type chooser opens on its first option: Tab to OK, and Enter opens the picker.
chooser=$(open_type_chooser "$main")
keys "$chooser" Tab
probe "Choose Type..." focused | grep -q '^push button|OK|' || fail "Tab did not reach OK: $(cat "$WORK/atspi_probe.txt")"
keys "$chooser" Return
picker=$(wait_window "Open Picture:")
expect_visible "Open Picture:"

# The drive list is named, not announced by the drive it shows.
drive=$(probe "Open Picture:" showing | grep '^combo box|') || fail "no drive list showing"
[ "$(echo "$drive" | cut -d'|' -f2)" = "Drive" ] || fail "drive list announced as '$(echo "$drive" | cut -d'|' -f2)'"

# Down in the file list selects its second picture; a picture copied in ahead of it shows
# within 2 s, and the selection stays on the same picture.
keys "$picker" Tab Tab Down
[ "$(probe "Open Picture:" items Files | paste -sd' ')" = "first.bmp *second.bmp" ] \
    || fail "file list before the copy: $(paste -sd' ' "$WORK/atspi_probe.txt")"
cp "$PICS/first.bmp" "$PICS/another.bmp"
copied=$(date +%s%N)
until [ "$(probe "Open Picture:" items Files | paste -sd' ')" = "another.bmp first.bmp *second.bmp" ]; do
    [ $(( ($(date +%s%N) - copied) / 1000000 )) -lt 2000 ] \
        || fail "file list 2 s after the copy: $(paste -sd' ' "$WORK/atspi_probe.txt")"
    sleep 0.05
done
echo "copied picture listed after $(( ($(date +%s%N) - copied) / 1000000 )) ms"

# Tab on to Cancel, and Enter goes back to the chooser.
keys "$picker" Tab Tab
probe "Open Picture:" focused | grep -q '^push button|Cancel|' || fail "Tab did not reach Cancel: $(cat "$WORK/atspi_probe.txt")"
keys "$picker" Return
chooser=$(wait_window "Choose Type...")
expect_visible "Choose Type..."
click_control "$chooser" "push button=Cancel"
main=$(wait_window "Glimmerwick ")

# The picture list for three pictures: count 3, delay 1, from the keyboard.
keys "$(open_type_chooser "$main")" Down Down alt+o
keys "$(wait_window "Choose:")" Tab Tab Return Home Down Return Tab Return Home Return alt+o
wait_window "Open Pictures:" >/dev/null
probe "Open Pictures:" showing >/dev/null
grep -q '^text|Pic 3:|' "$WORK/atspi_probe.txt" || fail "slot 3 not showing: $(paste -sd' ' "$WORK/atspi_probe.txt")"
for n in 4 5 6 7 8 9 10; do
    ! grep -q "|Pic $n:|" "$WORK/atspi_probe.txt" || fail "slot $n below the edge reported showing"
done

# Twenty presses of Tab go round the whole form twice; each one stays inside the window.
IFS=, read -r wx wy ww wh <<<"$(probe "Open Pictures:" window)"
probe "Open Pictures:" tab 20 >/dev/null
cp "$WORK/atspi_probe.txt" "$WORK/tabs.txt"
while IFS='|' read -r role name box; do
    IFS=, read -r x y w h <<<"$box"
    [ "$x" -ge "$wx" ] && [ "$y" -ge "$wy" ] && [ $((x + w)) -le $((wx + ww)) ] && [ $((y + h)) -le $((wy + wh)) ] \
        || fail "Tab put the focus on $role '$name' at $box, outside the window at $wx,$wy,$ww,$wh"
done <"$WORK/tabs.txt"
[ "$(cut -d'|' -f1,2 "$WORK/tabs.txt" | sort -u | wc -l)" -ge 8 ] || fail "Tab reached only: $(cut -d'|' -f1,2 "$WORK/tabs.txt" | sort -u | paste -sd' ')"
echo PASS
