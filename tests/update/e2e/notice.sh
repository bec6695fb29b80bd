#!/usr/bin/env bash
# notice.sh PROGRAM NAME PICTURE: the update notice end to end. Serves a version
# feed that lists a newer version from 127.0.0.1 (Python's http.server on a port
# the system picks), starts PROGRAM on a virtual display in a temporary HOME with
# MARVIKOSTREL_UPDATE_URL pointing at it, and checks that the program asked the
# feed, stored the result in "Update Check.json" and shows "UPDATE 9.9.9" in the
# status strip (the screenshot is written to PICTURE). A click on the notice must
# ask the browser for the built-in download page: "xdg-open" is replaced by a
# script that only writes down what it was given, so nothing is ever opened and
# nothing beyond 127.0.0.1 is reached.
set -uo pipefail
. "$(dirname "$0")/../../support/program.sh"
program=$1
name=$2
picture=$3

if [ -z "${NOTICE_SH_ON_DISPLAY:-}" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/home" "$work/data" "$work/feed" "$work/bin"
    printf '{"tavo-drums": "9.9.9"}' >"$work/feed/updates.json"
    cat >"$work/bin/xdg-open" <<'STUB'
#!/bin/sh
printf '%s\n' "$*" >>"$OPENED_LOG"
STUB
    chmod +x "$work/bin/xdg-open"
    # curl would send even a loopback request through a proxy named here.
    unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY
    NOTICE_SH_ON_DISPLAY=1 WORK="$work" HOME="$work/home" TAVO_VIVOR_TEST_DATA_DIR="$work/data" \
        OPENED_LOG="$work/opened" PATH="$work/bin:$PATH" \
        xvfb-run -a -s "-screen 0 1920x1200x24" bash "$0" "$program" "$name" "$picture"
    exit $?
fi

log="$WORK/log"
# Debian's Python, which has PIL (python3-pil), before any other in PATH.
py=/usr/bin/python3
[ -x "$py" ] || py=python3
server=""
app=""

cleanup() {
    if [ -n "$app" ] && kill -0 "$app" 2>/dev/null; then kill -KILL "$app" 2>/dev/null; fi
    if [ -n "$server" ] && kill -0 "$server" 2>/dev/null; then kill -TERM "$server" 2>/dev/null; fi
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- program output:" >&2
    cat "$log" >&2 2>/dev/null
    echo "--- feed server output:" >&2
    cat "$WORK/server" >&2 2>/dev/null
    exit 1
}

"$py" -u -m http.server --bind 127.0.0.1 --directory "$WORK/feed" 0 >"$WORK/server" 2>&1 &
server=$!
port=""
for _ in $(seq 1 100); do
    port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$WORK/server" | head -1)
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || fail "the feed server did not start"

MARVIKOSTREL_UPDATE_URL="http://127.0.0.1:$port/updates.json" "$program" >"$log" 2>&1 &
app=$!
wait_for_window "$app" "$name" 150

state="$HOME/.config/Marvik Ostrel/Update Check.json"
for _ in $(seq 1 100); do
    grep -q '9\.9\.9' "$state" 2>/dev/null && break
    sleep 0.1
done
grep -q 'GET /updates.json' "$WORK/server" || fail "the program did not ask the feed"
grep -q '"tavo-drums": "9.9.9"' "$state" 2>/dev/null || fail "no result in $state"
sleep 2

mkdir -p "$(dirname "$picture")"
import -window root "$picture" || fail "no screenshot"

# The notice is the one filled box of the strip's ink (white in the red theme) in
# the left half of the window's top: find it in the screenshot and click its middle.
X=0 Y=0 WIDTH=0 HEIGHT=0 SCREEN=0 WINDOW=0
eval "$(xdotool getwindowgeometry --shell "$win")"
box=$("$py" - "$picture" "$X" "$Y" "$WIDTH" <<'FIND'
import sys
from PIL import Image
picture, x0, y0, width = sys.argv[1], *map(int, sys.argv[2:])
image = Image.open(picture).convert("RGB")
rows = []
for y in range(y0, min(y0 + 140, image.height)):
    run = best = start = bestStart = 0
    for x in range(x0 + width // 20, min(x0 + width // 2, image.width)):
        if min(image.getpixel((x, y))) >= 240:
            if run == 0:
                start = x
            run += 1
            if run > best:
                best, bestStart = run, start
        else:
            run = 0
    if best >= 40:
        rows.append((y, bestStart, best))
if rows:
    y = (rows[0][0] + rows[-1][0]) // 2
    print(rows[0][1] + rows[0][2] // 2, y, len(rows), rows[0][2])
FIND
)
read -r bx by bh bw <<<"$box"
[ -n "$bx" ] || fail "no update notice in the screenshot"
echo "notice: ${bw}x${bh} pixels around ($bx, $by)"
xdotool mousemove "$bx" "$by" click 1
for _ in $(seq 1 50); do
    [ -s "$OPENED_LOG" ] && break
    sleep 0.1
done
grep -q 'tavo-drums\.html' "$OPENED_LOG" 2>/dev/null || fail "a click on the notice opened no download page"
grep -q '127\.0\.0\.1' "$OPENED_LOG" && fail "the feed's address was opened"

kill -INT "$app"
for _ in $(seq 1 100); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$app" 2>/dev/null && fail "the program did not quit"
app=""
echo "ok: $picture, opened $(cat "$OPENED_LOG")"
exit 0
