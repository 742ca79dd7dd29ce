#!/bin/bash
# The still show under a 600 MB address-space limit: a 6000 x 4000 photo, the same as a
# progressive photo, a 96-megapixel photo, a 1024 x 768 GIF and a photo with restart markers
# (decoded in stripes on the decode helpers) are each shown, and a progressive photo too large
# to decode is refused in a box, without an abort or a hang. Then, with less room than a
# progressive photo's coefficients need, that photo is refused in a box and the program goes
# on, still showing photos, in stripes too.
. "$(dirname "$0")/lib.sh"
command -v vips >/dev/null || { echo "SKIP: vips is not installed"; exit 77; }
# A sanitized build reserves terabytes of address space for its shadow memory.
if ldd "$GLIMMERWICK" | grep -q -E 'lib(a|t)san'; then echo "SKIP: a sanitized build cannot run under an address-space limit"; exit 77; fi
start_x

PICS=$WORK/pictures
mkdir -p "$PICS"
# photo SIZE_X SIZE_Y R G B FILE [jpegsave options]: a flat photo of one colour.
photo() {
    vips black "$WORK/black.v" "$1" "$2" --bands 3
    vips linear "$WORK/black.v" "$WORK/colour.v" "1 1 1" "$3 $4 $5" --uchar
    vips jpegsave "$WORK/colour.v" "$PICS/$6" "${@:7}"
    rm -f "$WORK/black.v" "$WORK/colour.v"
}
photo 6000 4000 255 0 0 a-photo.jpg
photo 6000 4000 0 255 0 b-progressive.jpg --interlace --subsample-mode off
photo 12000 8000 0 0 255 c-96-megapixels.jpg
/usr/bin/convert -size 1024x768 xc:yellow "$PICS/d-picture.gif"
photo 12000 8000 255 255 255 e-progressive-96-megapixels.jpg --interlace
# 375 MCUs to a row of a 6000-pixel 4:2:0 photo: a restart marker starts every row.
photo 6000 4000 255 0 255 f-restarts.jpg --restart-interval 375
APP_DIR=$PICS

# near RRGGBB RRGGBB: within 8 a channel, as JPEG's colours come back.
near() {
    for shift in 16 8 0; do
        a=$(( (0x$1 >> shift) & 255 )) b=$(( (0x$2 >> shift) & 255 ))
        [ $(( a > b ? a - b : b - a )) -le 8 ] || return 1
    done
}

wait_colour() {
    for _ in $(seq 100); do
        near "$(pixel_at 400 300)" "$1" && return 0
        sleep 0.1
    done
    fail "the show's middle is $(pixel_at 400 300), not $1"
}

# start_limited KB: starts the program under an address-space limit and opens the picker.
start_limited() {
    unset QT_QPA_PLATFORM
    (cd "$APP_DIR" && ulimit -v "$1" && exec "$GLIMMERWICK") >"$WORK/app.log" 2>&1 &
    APP_PID=$!
    main=$(wait_window "Glimmerwick ")
    chooser=$(open_type_chooser "$main")
    click_control "$chooser" "radio button=Single, Non-Moving Picture"
    click_control "$chooser" "push button=OK"
    picker=$(wait_window "Open Picture:")
}

# refused_in_boxes: the error box and the note, each answered, and the picker back.
refused_in_boxes() {
    error=$(wait_window "Error:")
    xdotool windowactivate --sync "$error" key Return
    note=$(wait_window "Note:")
    xdotool windowactivate --sync "$note" key Return
    expect_visible "Open Picture:"
    kill -0 "$APP_PID" || fail "the program ended"
}

start_limited 600000
base_kb=$(awk '/^VmSize:/ {print $2}' "/proc/$APP_PID/status")

for shown in a-photo.jpg=FF0000 b-progressive.jpg=00FF00 c-96-megapixels.jpg=0000FF d-picture.gif=FFFF00 f-restarts.jpg=FF00FF; do
    click_control "$picker" "list item=${shown%=*}"
    click_control "$picker" "push button=Add Picture"
    expect_visible "Form1"
    wait_colour "${shown#*=}"
    click_corner "$(wait_window "Form1")"
    expect_visible "Open Picture:"
done

click_control "$picker" "list item=e-progressive-96-megapixels.jpg"
click_control "$picker" "push button=Add Picture"
refused_in_boxes
grep -q "Thread creation error" "$WORK/app.log" && fail "a thread could not be started: $(cat "$WORK/app.log")"
kill "$APP_PID"
wait "$APP_PID" || true

# 100 MB of room: less than the progressive photo's 144 MB of coefficients.
start_limited $((base_kb + 100000))
click_control "$picker" "list item=b-progressive.jpg"
click_control "$picker" "push button=Add Picture"
refused_in_boxes
click_control "$picker" "list item=a-photo.jpg" # still shows
click_control "$picker" "push button=Add Picture"
expect_visible "Form1"
wait_colour FF0000
click_corner "$(wait_window "Form1")"
expect_visible "Open Picture:"
click_control "$picker" "list item=f-restarts.jpg"
click_control "$picker" "push button=Add Picture"
expect_visible "Form1"
wait_colour FF00FF
echo PASS
