#!/bin/bash
# The still-picture saver as a new user meets it: File, New, Picture-Based Screen Saver,
# "Single, Non-Moving Picture", pick a picture, Add Picture; the picture fills 801 x 601
# pixels at the top left of a black screen with the pointer hidden; a click brings back
# the picker with its selection and the pointer; a second add replaces the picture; a file
# that holds no picture is explained in two boxes, with the pointer drawn.
. "$(dirname "$0")/lib.sh"
start_x

# The picker opens at the program's current folder: start the program in one of pictures.
PICS=$WORK/pictures
mkdir -p "$PICS"
/usr/bin/convert -size 200x50 xc:red xc:lime +append \( -size 200x50 xc:blue xc:white +append \) -append \
    BMP3:"$PICS/first.bmp"
/usr/bin/convert -size 64x64 xc:yellow BMP3:"$PICS/second.bmp"
echo "no picture in here" > "$PICS/third.bmp.txt"
GLIMMERWICK=$(readlink -f "$GLIMMERWICK")
cd "$PICS"

# pointer_state: "blank" or "drawn", the pointer as the X server draws it now.
pointer_state() {
    /usr/bin/python3 - <<'EOF'
import ctypes
x11 = ctypes.CDLL("libX11.so.6")
xfixes = ctypes.CDLL("libXfixes.so.3")
class CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]
x11.XOpenDisplay.restype = ctypes.c_void_p
xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
display = x11.XOpenDisplay(None)
image = xfixes.XFixesGetCursorImage(display).contents
pixels = image.pixels[:image.width * image.height]
print("blank" if all((p >> 24) & 0xff == 0 for p in pixels) else "drawn")
EOF
}

# wait_pointer STATE: waits until the pointer is STATE.
wait_pointer() {
    for _ in $(seq 100); do
        [ "$(pointer_state)" = "$1" ] && return 0
        sleep 0.05
    done
    fail "pointer not $1"
}

# wait_pixels X,Y=#RRGGBB...: waits until a screenshot shows every colour at its point.
wait_pixels() {
    for _ in $(seq 50); do
        /usr/bin/import -window root "$WORK/shot.png"
        wrong=
        for check in "$@"; do
            point=${check%=*}
            colour=$(/usr/bin/convert "$WORK/shot.png" -crop "1x1+${point%,*}+${point#*,}" -depth 8 txt:- |
                     grep -o '#[0-9A-F]\{6\}' | head -n1)
            [ "$colour" = "${check#*=}" ] || wrong="$wrong $point is $colour, not ${check#*=};"
        done
        [ -z "$wrong" ] && return 0
        sleep 0.1
    done
    fail "screen:$wrong"
}

# The show as it must look with the quarters picture: stretched over 801 x 601, black beyond.
FIRST=(100,75=#FF0000 700,75=#00FF00 100,525=#0000FF 700,525=#FFFFFF 800,600=#FFFFFF
       801,300=#000000 300,601=#000000 1023,767=#000000)
SECOND=(0,0=#FFFF00 400,300=#FFFF00 800,600=#FFFF00 801,600=#000000 800,601=#000000 1023,767=#000000)

start_app
main=$(wait_window "Glimmerwick ")
open_menu "$main" alt+f
xdotool key Right Return   # New, Picture-Based Screen Saver
chooser=$(wait_window "Choose Type...")
click_in "$chooser" 116 80    # "Single, Non-Moving Picture"
click_in "$chooser" 168 180   # OK
picker=$(wait_window "Open Picture:")
[ "$(inside_size "$picker")" = "321x276" ] || fail "picker inside is $(inside_size "$picker")"
wait_pointer drawn

click_in "$picker" 200 14     # first.bmp, the first file listed
click_in "$picker" 236 220    # Add Picture
wait_window "Form1" >/dev/null
wait_gone "Open Picture:"
wait_pixels "${FIRST[@]}"
wait_pointer blank

xdotool mousemove 900 700 click 1   # the black margin
picker=$(wait_window "Open Picture:")
wait_gone "Form1"
wait_pointer drawn

# The selection survived: Add Picture alone puts the same picture up again.
click_in "$picker" 236 220
wait_window "Form1" >/dev/null
wait_pixels "${FIRST[@]}"
wait_pointer blank
xdotool mousemove 400 300 click 1   # the picture
picker=$(wait_window "Open Picture:")
wait_gone "Form1"
wait_pointer drawn

click_in "$picker" 200 14
xdotool key Down              # second.bmp
click_in "$picker" 236 220
wait_window "Form1" >/dev/null
wait_pixels "${SECOND[@]}"
wait_pointer blank
xdotool mousemove 400 300 click 1
picker=$(wait_window "Open Picture:")
wait_pointer drawn

click_in "$picker" 200 14
xdotool key Down Down         # third.bmp.txt
click_in "$picker" 236 220
error=$(wait_window "Error:")
wait_pointer drawn
xdotool windowactivate --sync "$error" key Return
note=$(wait_window "Note:")
wait_pointer drawn
xdotool windowactivate --sync "$note" key Return
wait_gone "Note:"
wait_window "Open Picture:" >/dev/null
xdotool search --onlyvisible --name "^Form1\$" >/dev/null 2>&1 && fail "the show came up after a failed add"
echo PASS
