#!/usr/bin/python3
# jpeg_scans.py IN OUT SCANS [WIDTH HEIGHT PAD]: rewrites a progressive JPEG with its first
# scan (the DC scan of every component) repeated until it has SCANS scans; optionally with
# its frame claiming another size and PAD bytes of comments after the start marker.
import struct
import sys

data = open(sys.argv[1], 'rb').read()
scans_wanted = int(sys.argv[3])
out = bytearray(data[:2])
pos = 2
first_scan = None
count = 0
while True:
    while data[pos] != 0xFF or data[pos + 1] == 0xFF:
        pos += 1
    marker = data[pos + 1]
    if marker == 0xD9:
        break
    length = struct.unpack('>H', data[pos + 2:pos + 4])[0]
    start, pos = pos, pos + 2 + length
    if marker == 0xDA:
        while True:
            j = data.index(b'\xff', pos)
            nxt = data[j + 1]
            if nxt == 0 or 0xD0 <= nxt <= 0xD7:
                pos = j + 2
            elif nxt == 0xFF:
                pos = j + 1
            else:
                pos = j
                break
        count += 1
        if first_scan is None:
            first_scan = data[start:pos]
            out += first_scan
            continue
    segment = bytearray(data[start:pos])
    if marker in (0xC0, 0xC2) and len(sys.argv) > 5:
        segment[5:9] = struct.pack('>HH', int(sys.argv[5]), int(sys.argv[4]))
    out += segment
extra = scans_wanted - count
# The repeats go right after the first scan.
head_end = out.index(first_scan) + len(first_scan)
out = out[:head_end] + first_scan * max(extra, 0) + out[head_end:] + b'\xff\xd9'
if len(sys.argv) > 6:
    pad = int(sys.argv[6])
    comments = bytearray()
    while pad > 0:
        n = min(pad, 60000)
        comments += b'\xff\xfe' + struct.pack('>H', n + 2) + bytes(n)
        pad -= n
    out = out[:2] + comments + out[2:]
open(sys.argv[2], 'wb').write(out)
