#!/bin/bash
# Hostile and large pictures, each loaded and drawn at 801 x 601 in a process of its own:
# the wall time to the picture or to the message, and the process's peak resident memory.
# Usage: bench/hostile_pictures.sh build/bench/bench/picture_probe [runs]
# (build with -DGLIMMERWICK_BENCHMARKS=ON). Pictures are made once into
# /tmp/glimmerwick-hostile; vips and ImageMagick make them, bench/jpeg_scans.py rewrites scans.
set -eu
probe=$(readlink -f "${1:?usage: hostile_pictures.sh path/to/picture_probe [runs]}")
runs=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
dir=${GLIMMERWICK_HOSTILE:-/tmp/glimmerwick-hostile}
mkdir -p "$dir"
cd "$dir"

# flat NAME WIDTH HEIGHT BANDS [jpegsave options]: one flat colour, as a JPEG.
flat() {
    [ -s "$1" ] && return
    vips black black.v "$2" "$3" --bands "$4"
    vips jpegsave black.v "$1" "${@:5}"
    rm -f black.v
}
# photo NAME WIDTH HEIGHT: a gradient under noise, quality 90 (so 4:4:4), like slide_show.sh's.
photo() {
    [ -s "$1" ] || /usr/bin/convert -size "$2x$3" "gradient:#ff3030-#202020" -attenuate 0.4 +noise Gaussian -quality 90 "$1"
}
make_all() {
    photo photo-6000x4000.jpg 6000 4000
    [ -s photo-6000x4000-progressive.jpg ] || vips copy photo-6000x4000.jpg "photo-6000x4000-progressive.jpg[Q=90,interlace]"
    [ -s photo-12000x8000.jpg ] || vips resize photo-6000x4000.jpg "photo-12000x8000.jpg[Q=90]" 2
    [ -s photo-12000x8000-progressive.jpg ] || vips copy photo-12000x8000.jpg "photo-12000x8000-progressive.jpg[Q=90,interlace,subsample-mode=on]"
    [ -s photo-cut-short.jpg ] || head -c 5000000 photo-6000x4000.jpg > photo-cut-short.jpg
    flat grey-2048-progressive.jpg 2048 2048 1 --interlace
    [ -s scans-3000.jpg ] || python3 "$here/jpeg_scans.py" grey-2048-progressive.jpg scans-3000.jpg 3000
    flat flat-4000x3000-progressive.jpg 4000 3000 3 --interlace
    [ -s scans-5000-4000x3000.jpg ] || python3 "$here/jpeg_scans.py" flat-4000x3000-progressive.jpg scans-5000-4000x3000.jpg 5000
    flat flat-444-progressive.jpg 1024 1024 3 --interlace --subsample-mode off
    [ -s claims-16384x16384-444-progressive.jpg ] ||
        python3 "$here/jpeg_scans.py" flat-444-progressive.jpg claims-16384x16384-444-progressive.jpg 10 16384 16384 262144
    # Just inside both limits: 197 MB of coefficients, read 19 times over.
    flat flat-7000x4700-444-progressive.jpg 7000 4700 3 --interlace --subsample-mode off
    [ -s scans-25-7000x4700-444.jpg ] || python3 "$here/jpeg_scans.py" flat-7000x4700-444-progressive.jpg scans-25-7000x4700-444.jpg 25
    [ -s claims-65500x65500.jpg ] ||
        python3 "$here/jpeg_scans.py" flat-444-progressive.jpg claims-65500x65500.jpg 10 65500 65500 262144
    [ -s picture-1024x768.gif ] || /usr/bin/convert -size 1024x768 xc:yellow picture-1024x768.gif
    [ -s noise-5400x5400.gif ] || /usr/bin/convert -size 5400x5400 xc: +noise Random -colors 256 noise-5400x5400.gif
    [ -s claims-65535x65535.gif ] || { cp picture-1024x768.gif claims-65535x65535.gif &&
        printf '\xff\xff\xff\xff' | dd of=claims-65535x65535.gif bs=1 seek=6 conv=notrunc status=none; }
    [ -s rle8-5400x5400.bmp ] || /usr/bin/convert -size 5400x5400 xc:red -type palette -compress RLE BMP3:rle8-5400x5400.bmp
    [ -s photo-6000x4000.bmp ] || /usr/bin/convert photo-6000x4000.jpg BMP3:photo-6000x4000.bmp
    [ -s claims-65535x65535.bmp ] || { /usr/bin/convert -size 4x4 xc:red BMP3:claims-65535x65535.bmp &&
        printf '\xff\xff\x00\x00\xff\xff\x00\x00' | dd of=claims-65535x65535.bmp bs=1 seek=18 conv=notrunc status=none; }
}
make_all

printf '%-40s %9s %9s %8s  %s\n' file "worst ms" "peak MB" "base MB" outcome
for f in scans-3000.jpg scans-5000-4000x3000.jpg claims-16384x16384-444-progressive.jpg claims-65500x65500.jpg \
         scans-25-7000x4700-444.jpg flat-7000x4700-444-progressive.jpg photo-6000x4000.jpg photo-6000x4000-progressive.jpg \
         photo-12000x8000.jpg photo-12000x8000-progressive.jpg photo-cut-short.jpg \
         picture-1024x768.gif noise-5400x5400.gif claims-65535x65535.gif rle8-5400x5400.bmp photo-6000x4000.bmp claims-65535x65535.bmp; do
    worst=0 peak=0 base=0 outcome=
    for _ in $(seq "$runs"); do
        read -r ms p b rest < <("$probe" "$f" 2>/dev/null)
        [ "$ms" -gt "$worst" ] && worst=$ms
        peak=$(echo "$p $peak" | awk '{print ($1 > $2) ? $1 : $2}')
        base=$b outcome=${rest//$dir\//}
    done
    printf '%-40s %9s %9s %8s  %s\n' "$f" "$worst" "$peak" "$base" "$outcome"
done
