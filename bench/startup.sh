#!/bin/bash
# Start-up to the main window mapped, under Xvfb with openbox, beside a bare Qt window with
# a menu bar. Usage: bench/startup.sh BUILD_DIR   (a build with -DGLIMMERWICK_BENCHMARKS=ON)
set -eu
build=${1:?usage: bench/startup.sh BUILD_DIR}
. "$(dirname "$0")/../tests/desktop/lib.sh" "$build/glimmerwick"
start_x

# Starts a program, waits until its window is mapped, then ends it.
cat > "$WORK/until_mapped.sh" <<'INNER'
#!/bin/bash
"$1" >/dev/null 2>&1 &
pid=$!
until xdotool search --onlyvisible --name "^$2\$" >/dev/null 2>&1; do sleep 0.002; done
kill $pid
wait $pid 2>/dev/null || true
INNER
chmod +x "$WORK/until_mapped.sh"
hyperfine --warmup 3 --runs 30 --export-json "$WORK/startup.json" \
    -n glimmerwick "$WORK/until_mapped.sh $build/glimmerwick 'Glimmerwick '" \
    -n "bare Qt window" "$WORK/until_mapped.sh $build/bench/bare_window Bare"
/usr/bin/python3 -c '
import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print("%-16s median %.1f ms" % (r["command"], 1000 * r["median"]))
' "$WORK/startup.json"
