#!/bin/bash
# A moving show of a 6000 x 4000 JPEG on Xvfb at 1024 x 768: steps a second and CPU time of
# the program and of the X server. Usage: bench/moving_show.sh [path/to/bench_moving_show]
BENCH=${1:-build/bench/bench/bench_moving_show}
[ -x "$BENCH" ] || { echo "build it first: cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLIMMERWICK_BENCHMARKS=ON && ninja -C build/bench bench_moving_show" >&2; exit 1; }
. "$(dirname "$0")/../tests/desktop/lib.sh" "$BENCH"
start_x

/usr/bin/convert -size 6000x4000 gradient:navy-orange -swirl 180 -quality 90 "$WORK/big.jpg"
unset QT_QPA_PLATFORM
PICTURE="$WORK/big.jpg" XSERVER_PID=$XVFB_PID "$BENCH" --benchmark_counters_tabular=true
