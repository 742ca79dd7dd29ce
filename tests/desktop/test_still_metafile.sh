#!/bin/bash
# The still show of a placeable metafile that sets MM_ANISOTROPIC and a window of its own,
# unlike its header's frame: its shapes are drawn at their places over 801 x 601 pixels.
. "$(dirname "$0")/lib.sh"
start_x

PICS=$WORK/pictures
mkdir -p "$PICS"
# Frame 1000 x 750 at 1000 units an inch; window 2000 x 1500 from its origin. A red top-left
# quarter, a green top-right one, a blue ellipse filling the bottom-right one, no pens.
/usr/bin/python3 - "$PICS/shapes.wmf" <<'PY'
import struct, sys
def rec(f, *w): return struct.pack('<IH', 3 + len(w), f) + b''.join(struct.pack('<H', v & 0xFFFF) for v in w)
body = rec(0x0103, 8) + rec(0x020B, 0, 0) + rec(0x020C, 1500, 2000)
body += rec(0x02FA, 5, 0, 0, 0, 0) + rec(0x012D, 0)
for i, (colour, shape, box) in enumerate([(0x0000FF, 0x041B, (750, 1000, 0, 0)), (0x00FF00, 0x041B, (750, 2000, 0, 1000)),
                                          (0xFF0000, 0x0418, (1500, 2000, 750, 1000))]):
    body += rec(0x02FC, 0, colour & 0xFFFF, colour >> 16, 0) + rec(0x012D, 1 + i) + rec(shape, *box)
body += rec(0, )
head = struct.pack('<IHhhhhHI', 0x9AC6CDD7, 0, 0, 0, 1000, 750, 1000, 0)
check = 0
for i in range(0, len(head), 2): check ^= struct.unpack_from('<H', head, i)[0]
meta = struct.pack('<HHHIHIH', 1, 9, 0x300, 9 + len(body) // 2, 4, 7, 0)
open(sys.argv[1], 'wb').write(head + struct.pack('<H', check) + meta + body)
PY
APP_DIR=$PICS

start_app
main=$(wait_window "Glimmerwick ")
chooser=$(open_type_chooser "$main")
click_control "$chooser" "radio button=Single, Non-Moving Picture"
click_control "$chooser" "push button=OK"
picker=$(wait_window "Open Picture:")
click_control "$picker" "list item=shapes.wmf"
click_control "$picker" "push button=Add Picture"
expect_visible "Form1"
# The ellipse's centre is blue and the corners of its box are white.
wait_pixels 200,150=FF0000 600,150=00FF00 200,450=FFFFFF 600,450=0000FF 410,310=FFFFFF 790,590=FFFFFF \
    395,295=FF0000 405,295=00FF00 801,300=000000
echo PASS
