#!/bin/sh
# Checks an icon theme folder: check_icons.sh FOLDER SIZE...
# Every size is there at its size, in at most the 16 colours of the design, and every larger
# size is the 32 x 32 drawing enlarged (pixels along the edges of its shapes may differ).
set -eu
folder=$1
shift
small="$folder/32x32/apps/glimmerwick.png"
status=0
for size in "$@"; do
    icon="$folder/${size}x${size}/apps/glimmerwick.png"
    if [ ! -f "$icon" ]; then
        echo "missing: $icon"; status=1; continue
    fi
    read -r width height colours <<EOF2
$(/usr/bin/identify -format '%w %h %k' "$icon")
EOF2
    [ "$width" = "$size" ] && [ "$height" = "$size" ] || { echo "$icon is ${width}x$height"; status=1; }
    [ "$colours" -le 16 ] || { echo "$icon has $colours colours"; status=1; }
    if [ "$size" -gt 32 ]; then
        differing=$(/usr/bin/convert "$small" -filter point -resize "${size}x$size" "$icon" \
            -compose difference -composite -threshold 0 -format '%[fx:mean]' info:)
        awk -v d="$differing" 'BEGIN { exit !(d < 0.1) }' || { echo "$icon differs from the 32 x 32 drawing in $differing of its pixels"; status=1; }
    fi
done
exit $status
