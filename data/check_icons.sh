#!/bin/sh
# Checks an icon theme folder: check_icons.sh FOLDER SIZE...
# Every size is there at its size, in at most the 16 colours of the design, and every larger
# size is the 32 x 32 drawing enlarged (pixels along the edges of its shapes may differ). The
# scalable icon is the same drawing: drawn at the largest size, it matches that size's icon.
set -eu
folder=$1
shift
small="$folder/32x32/apps/glimmerwick.png"
status=0
largest=0
for size in "$@"; do
    icon="$folder/${size}x${size}/apps/glimmerwick.png"
    if [ ! -f "$icon" ]; then
        echo "missing: $icon"; status=1; continue
    fi
    [ "$size" -gt "$largest" ] && largest=$size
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

scalable="$folder/scalable/apps/glimmerwick.svg"
if [ ! -f "$scalable" ]; then
    echo "missing: $scalable"; status=1
elif [ "$largest" -gt 0 ]; then
    drawn=$(mktemp --suffix=.png)
    if rsvg-convert -w "$largest" -h "$largest" -o "$drawn" "$scalable"; then
        # Antialiased edges differ; a shape that is missing, moved or recoloured does not.
        differing=$(/usr/bin/compare -fuzz 25% -metric AE "$drawn" "$folder/${largest}x$largest/apps/glimmerwick.png" null: 2>&1 || true)
        awk -v d="$differing" -v n="$((largest * largest))" 'BEGIN { exit !(d + 0 == d && d / n < 0.03) }' ||
            { echo "$scalable drawn at $largest differs from its icon in $differing pixels"; status=1; }
    else
        echo "$scalable cannot be drawn"; status=1
    fi
    rm -f "$drawn"
fi
exit $status
