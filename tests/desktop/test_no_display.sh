#!/bin/bash
# Without a display the program says so in one line on standard error and exits with status 1:
# no DISPLAY (with or without a Wayland display), a DISPLAY where no X server listens, and an X server that refuses the connection.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# expect_refusal NAME DISPLAY_NAME [VAR=VALUE...]: runs the program with that DISPLAY ("" for
# none) and checks the status and the message, which names the display when there is one.
expect_refusal() {
    name=$1 display=$2
    shift 2
    set +e
    if [ -n "$display" ]; then
        (cd "$WORK" && env "$@" DISPLAY="$display" timeout 20 "$GLIMMERWICK") >"$WORK/out" 2>"$WORK/err"
    else
        (cd "$WORK" && env -u DISPLAY "$@" timeout 20 "$GLIMMERWICK") >"$WORK/out" 2>"$WORK/err"
    fi
    status=$?
    set -e
    [ "$status" -eq 1 ] || fail "$name: exit status $status, expected 1; stderr: $(cat "$WORK/err")"
    [ ! -s "$WORK/out" ] || fail "$name: wrote to standard output: $(cat "$WORK/out")"
    [ "$(wc -l <"$WORK/err")" -eq 1 ] || fail "$name: not one line on standard error: $(cat "$WORK/err")"
    grep -q "^glimmerwick: .*display.*graphical desktop" "$WORK/err" || fail "$name: message: $(cat "$WORK/err")"
    if [ -n "$display" ]; then
        grep -qF "'$display'" "$WORK/err" || fail "$name: the message does not name '$display': $(cat "$WORK/err")"
    fi
    echo "$name: $(cat "$WORK/err")"
}

expect_refusal "no DISPLAY" ""
expect_refusal "empty DISPLAY" "" DISPLAY=
# A Wayland display without an X one: the program runs on X11 (XWayland under Wayland).
expect_refusal "Wayland only" "" WAYLAND_DISPLAY=wayland-0
grep -q "XWayland" "$WORK/err" || fail "Wayland only: the message does not point to XWayland: $(cat "$WORK/err")"
expect_refusal "Wayland only, empty DISPLAY" "" DISPLAY= WAYLAND_DISPLAY=wayland-0
# A Wayland session that asks every program for Wayland: this one still goes to X11.
expect_refusal "Wayland asked for" "" WAYLAND_DISPLAY=wayland-0 QT_QPA_PLATFORM=wayland
expect_refusal "Wayland asked for, no X server" ":6389" WAYLAND_DISPLAY=wayland-0 QT_QPA_PLATFORM="wayland;xcb"
# Display numbers near the top of the range, with no server behind them.
expect_refusal "no server" ":6389"
expect_refusal "no server, explicit xcb" ":6389" QT_QPA_PLATFORM=xcb

# A server that asks for a cookie, and a client without one. A cookie is for one display
# number, so the number is picked first: the first free one from 200 on.
command -v Xvfb >/dev/null && command -v xauth >/dev/null || { echo "SKIP: Xvfb or xauth missing"; exit 77; }
: >"$WORK/client.auth"
for number in $(seq 200 299); do
    [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
    : >"$WORK/server.auth"
    xauth -q -f "$WORK/server.auth" add ":$number" . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
    Xvfb ":$number" -auth "$WORK/server.auth" -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    # Up when it takes a client with the cookie; gone when another run took the number first.
    for _ in $(seq 200); do
        XAUTHORITY="$WORK/server.auth" xdpyinfo -display ":$number" >/dev/null 2>&1 && break 2
        kill -0 "$XVFB_PID" 2>/dev/null || continue 2
        sleep 0.05
    done
    fail "Xvfb on :$number takes no client: $(cat "$WORK/xvfb.log")"
done
kill -0 "${XVFB_PID:-0}" 2>/dev/null || fail "no free display number for Xvfb"
DISPLAY=":$number"
expect_refusal "server refuses" "$DISPLAY" XAUTHORITY="$WORK/client.auth"
echo PASS
