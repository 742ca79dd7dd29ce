#!/bin/bash
# Click to picture, on its own Xvfb at 1024 x 768, for 6000 x 4000 photos (about 10 MB each):
# in the still and moving pickers, a file selected 300 ms before the click on Add Picture or
# OK, a double-click on a file, and, as the anchor, a file rewritten after it was selected,
# which the click decodes then and there; in the slide list, OK to the first slide, with the
# first slot's file as it was filled and rewritten since. Rounds alternate, one of each kind.
# Usage: bench/pick_ahead.sh path/to/glimmerwick [ROUNDS]   (a RelWithDebInfo build)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/desktop/lib.sh"
. "$here/photos.sh"
rounds=${2:-5}
start_x

cc -O2 -Wall -Wextra "$here/click_watch.c" -lX11 -lXtst -o "$WORK/click_watch" || fail "cannot build click_watch"

make_photos
PICS=$WORK/pics
mkdir -p "$PICS"
for i in $(seq 0 9); do cp "$PHOTOS/photo$i.jpg" "$PICS/p$i.jpg"; done

# at WINDOW ROLE=NAME: the middle of that control on the screen, as "X Y".
at() {
    read -r x y w h <<<"$(place_of "$@")"
    read -r left top < <(window_origin "$1")
    echo $(( left + x + w / 2 )) $(( top + y + h / 2 ))
}
# rewrite N: pN.jpg changed in place, one byte of its compressed data, so that its bytes are
# like none the program has seen.
rewrite() {
    local at old
    at=$(( $(stat -c %s "$PICS/p$1.jpg") - 1000 ))
    # Neither half of a marker nor of a stuffed 0xFF, and not turned into one.
    while old=$(dd if="$PICS/p$1.jpg" bs=1 skip="$at" count=1 status=none | od -An -tu1); [ "$old" -eq 0 ] || [ "$old" -ge 254 ]; do
        at=$(( at - 1 ))
    done
    # shellcheck disable=SC2059 # the byte as an octal escape
    printf "\\$(printf %03o $(( old + 1 )))" | dd of="$PICS/p$1.jpg" bs=1 seek="$at" conv=notrunc status=none
}
restore() { cat "$PHOTOS/photo$1.jpg" > "$PICS/p$1.jpg"; }

APP_DIR=$PICS start_app
main=$(wait_window "Glimmerwick ")

# picker KIND ROUNDS: KIND still or moving.
picker() {
    open_menu "$main" alt+f
    xdotool key Right Return
    chooser=$(wait_window "Choose Type...")
    if [ "$1" = still ]; then
        click_control "$chooser" "radio button=Single, Non-Moving Picture"
        click_control "$chooser" "push button=OK"
        button="push button=Add Picture"
    else
        click_control "$chooser" "radio button=Single Moving Picture"
        click_control "$chooser" "push button=OK"
        click_control "$(wait_window "Choose Direction:")" "push button=OK"
        button="push button=OK"
    fi
    pick=$(wait_window "Open Picture:")
    read -r bx by <<<"$(at "$pick" "$button")"
    for round in $(seq "$rounds"); do
        for kind in ahead double anchor; do
            n=$(( (round * 3 + ${#kind}) % 10 ))
            read -r fx fy <<<"$(at "$pick" "list item=p$n.jpg")"
            case $kind in
                ahead) xdotool mousemove "$fx" "$fy" click 1; sleep 0.3
                       ms=$("$WORK/click_watch" "$bx" "$by" 400 300) ;;
                double) xdotool mousemove "$fx" "$fy"; sleep 0.3
                       ms=$("$WORK/click_watch" "$fx" "$fy" 400 300 100) ;;
                anchor) xdotool mousemove "$fx" "$fy" click 1; sleep 0.3; rewrite "$n"
                       ms=$("$WORK/click_watch" "$bx" "$by" 400 300) ;;
            esac
            echo "$1 $kind $ms"
            if [ "$kind" = anchor ]; then restore "$n"; fi
            sleep 0.5
            xdotool mousemove 1000 740 click 1   # the show covers the screen
            pick=$(wait_window "Open Picture:")
            sleep 0.5
        done
    done
    if [ "$1" = still ]; then click_control "$pick" "push button=Cancel"
    else click_control "$pick" "push button=Cancel"; click_control "$(wait_window "Choose Direction:")" "push button=Back"; fi
    click_control "$(wait_window "Choose Type...")" "push button=Cancel"
}

parts=${PARTS:-still moving slides}
touch "$WORK/still.log" "$WORK/moving.log" "$WORK/slides.log"
for part in still moving; do
    # Not in a pipeline: a subshell would run the helpers' clean-up as it ends.
    case " $parts " in *" $part "*) picker "$part" >"$WORK/$part.log"; cat "$WORK/$part.log" ;; esac
done
case " $parts " in *" slides "*) ;; *) parts_done=1 ;; esac

# The slide list: two photos at a delay of 1 second, OK to the first slide of a show not yet
# running (a program of its own each round: a show clicked away runs on hidden, and OK again
# shows what it last put up). Watched at the picture's lower right, where no setup window
# lies: the list is hidden before the show comes.
if [ -z "${parts_done:-}" ]; then
    kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true; APP_PID=
    for round in $(seq "$rounds"); do
        for kind in ahead anchor; do
            APP_DIR=$PICS start_app
            main=$(wait_window "Glimmerwick ")
            open_menu "$main" alt+f
            xdotool key Right Return
            chooser=$(wait_window "Choose Type...")
            click_control "$chooser" "radio button=Several Alternating Pictures"
            click_control "$chooser" "push button=OK"
            hmhl=$(wait_window "Choose:")
            click_control "$hmhl" "combo box=Number Of Pictures:"; sleep 0.3; xdotool key 2 Return
            click_control "$hmhl" "combo box=Delay Interval (in seconds):"; sleep 0.3; xdotool key 1 Return
            click_control "$hmhl" "push button=OK"
            list=$(wait_window "Open Pictures:")
            n=$(( (round * 2 + ${#kind}) % 10 ))
            for m in $n $(( (n + 1) % 10 )); do
                click_control "$list" "list=Files"
                xdotool key Home $(yes Down | head -n "$m" | tr '\n' ' ')
                click_control "$list" "push button=Add Picture"
                sleep 0.5
            done
            if [ "$kind" = anchor ]; then rewrite "$n"; fi
            read -r ox oy <<<"$(at "$list" "push button=OK")"
            echo "slides $kind $("$WORK/click_watch" "$ox" "$oy" 790 590)" >>"$WORK/slides.log"
            tail -n 1 "$WORK/slides.log"
            if [ "$kind" = anchor ]; then restore "$n"; fi
            kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true; APP_PID=
        done
    done
    APP_DIR=$PICS start_app
fi
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true; APP_PID=

cat "$WORK/still.log" "$WORK/moving.log" "$WORK/slides.log" | awk '
    { ms[$1 " " $2] = ms[$1 " " $2] " " $3; if ($3 + 0 > worst[$1 " " $2]) worst[$1 " " $2] = $3 + 0 }
    END { for (k in ms) printf "%-16s ms:%s (worst %.1f)\n", k, ms[k], worst[k] }' | sort
