#!/bin/bash
# The slide show under load, on its own Xvfb at 1024 x 768:
#  1. ten 6000 x 4000 photos at a delay of 1 second for 30 seconds: how long each slide takes
#     to come up after its turn begins, the program's CPU time over the 30 seconds and over
#     the last 17 (once every photo has been shown once) and its peak memory;
#  2. a 12000 x 8000 photo in one of two slots: how long it takes to come up, and how soon a
#     click made while it loads is handled.
# Usage: bench/slide_show.sh path/to/glimmerwick   (build it with -DCMAKE_BUILD_TYPE=RelWithDebInfo)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/desktop/lib.sh"
. "$here/photos.sh"
start_x

now_ms() { date +%s%3N; }

cc -O2 -Wall -Wextra "$here/slide_watch.c" -lX11 -o "$WORK/slide_watch" || fail "cannot build slide_watch"

make_photos
# ImageMagick's resource policy stops short of 96 megapixels; vips does not.
[ -s "$PHOTOS/zhuge.jpg" ] || vips resize "$PHOTOS/photo5.jpg" "$PHOTOS/zhuge.jpg[Q=90]" 2 || fail "cannot make the big photo"

# From the main window to a picture list for COUNT pictures at a delay of 1 second.
open_list() {
    APP_DIR="$PHOTOS" start_app
    main=$(wait_window "Glimmerwick ")
    open_menu "$main" alt+f
    xdotool key Right Return
    chooser=$(wait_window "Choose Type...")
    click_control "$chooser" "radio button=Several Alternating Pictures"
    click_control "$chooser" "push button=OK"
    hmhl=$(wait_window "Choose:")
    click_control "$hmhl" "combo box=Number Of Pictures:"; sleep 0.3; xdotool key $(echo "$1" | sed 's/./& /g') Return
    click_control "$hmhl" "combo box=Delay Interval (in seconds):"; sleep 0.3; xdotool key 1 Return
    click_control "$hmhl" "push button=OK"
    list=$(wait_window "Open Pictures:")
}
# add KEYS: picks a file (the first one, then KEYS) and adds it; waits for the preview load.
add() {
    click_control "$list" "list=Files"
    xdotool key Home $1
    click_control "$list" "push button=Add Picture"
    sleep 1
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$APP_PID/stat"; }
peak_kb() { awk '/VmHWM/ { print $2 }' "/proc/$APP_PID/status"; }
leave() {
    click_corner "$(wait_window "Form1")"
    hmhl=$(wait_window "Choose:")
    kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true; APP_PID=
}

echo "== ten 6000 x 4000 photos, delay 1 s, 30 s"
open_list 10
add ""
for i in $(seq 1 9); do add "$(yes Down | head -n "$i" | tr '\n' ' ')"; done
setup_peak=$(peak_kb)
echo 5 > "/proc/$APP_PID/clear_refs"   # the peak from here on is the show's own
"$WORK/slide_watch" 400 300 31 > "$WORK/watch1.log" &
watcher=$!
sleep 0.3
cpu0=$(cpu_ticks)
started=$(now_ms)
click_control "$list" "push button=OK"
sleep 13
cpu_cycled=$(cpu_ticks)
sleep 17
cpu1=$(cpu_ticks)
show_peak=$(peak_kb)
wait "$watcher"
leave
# Slides are never black; a change to black is the show's background coming up first.
awk -v started="$started" -v ticks="$(getconf CLK_TCK)" -v cpu="$((cpu1 - cpu0))" -v cycled="$((cpu1 - cpu_cycled))" \
    -v setup_peak="$setup_peak" -v show_peak="$show_peak" '
    $1 >= started && $2 != "000000" { t[n++] = $1; seen[$2] = 1 }
    END {
        printf "first slide up %.0f ms after OK\n", t[0] - started
        for (i = 1; i < n; i++) { late = t[i] - t[i - 1] - 1000; sum += late; if (late > worst) worst = late }
        for (c in seen) kinds++
        printf "slides shown: %d (%d different); up after their turn: mean %.0f ms, worst %.0f ms\n", n, kinds, sum / (n - 1), worst
        printf "CPU: %.1f %% of one core over 30 s, %.1f %% over its last 17 s\n", 100 * cpu / ticks / 30, 100 * cycled / ticks / 17
        printf "peak memory: %.0f MB during the show, %.0f MB while the list was filled\n", show_peak / 1024, setup_peak / 1024
    }' "$WORK/watch1.log"

echo "== a 12000 x 8000 photo beside a 6000 x 4000 one, delay 1 s"
open_list 2
add End        # zhuge.jpg, the last file
if xdotool search --onlyvisible --name "^Error:$" >/dev/null 2>&1; then
    echo "the picture loader refused the 12000 x 8000 photo; nothing to measure"
    exit 0
fi
add ""         # photo0.jpg
"$WORK/slide_watch" 400 300 12 > "$WORK/watch2.log" &
watcher=$!
sleep 0.3
started=$(now_ms)
click_control "$list" "push button=OK"
sleep 6
# Click 30 ms into the big photo's turn, which begins one second after the small one came up.
small=$(awk -v s="$started" '$1 >= s && $2 != "000000" { c[n++] = $2 } END { print c[1] }' "$WORK/watch2.log")
for _ in $(seq 500); do
    last=$(tail -n 1 "$WORK/watch2.log")
    [ "${last#* }" = "$small" ] && break
    sleep 0.01
done
up=${last%% *}; up=${up%.*}
while [ "$(now_ms)" -lt $(( up + 1030 )) ]; do sleep 0.002; done
clicked=$(now_ms)
xdotool mousemove 400 300 click 1 # the show covers the screen; no lookup between the clock and the click
wait "$watcher"
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true; APP_PID=
awk -v started="$started" -v small="$small" -v clicked="$clicked" '
    $1 >= started && $1 < clicked && $2 != "000000" { t[n] = $1; c[n++] = $2 }
    $1 >= clicked && !handled { handled = $1 }
    END {
        for (i = 1; i < n; i++) if (c[i] != small) { late = t[i] - t[i - 1] - 1000; if (late > worst) worst = late }
        printf "12000 x 8000 photo up after its turn: worst %.0f ms\n", worst
        printf "a click 30 ms into its turn was handled %.0f ms later\n", handled - clicked
    }' "$WORK/watch2.log"
