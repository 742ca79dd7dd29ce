# Sourced by the benchmark scripts: make_photos makes ten photo-like 6000 x 4000 JPEGs (a
# gradient under noise, each in its own colours, about 10 MB each) once, in $PHOTOS.
PHOTOS=${GLIMMERWICK_BENCH_PHOTOS:-/tmp/glimmerwick-bench-photos}

make_photos() {
    mkdir -p "$PHOTOS"
    local colours=(ff3030 30ff30 3030ff ffff30 30ffff ff30ff ff9030 9030ff 30ff90 909090) i
    for i in $(seq 0 9); do
        [ -s "$PHOTOS/photo$i.jpg" ] || /usr/bin/convert -size 6000x4000 "gradient:#${colours[$i]}-#202020" \
            -attenuate 0.4 +noise Gaussian -quality 90 "$PHOTOS/photo$i.jpg"
    done
}
