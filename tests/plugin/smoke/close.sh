#!/usr/bin/env bash
# close.sh PROGRAM NAME: the stop path of the standalone program. Starts PROGRAM
# on a virtual display in a temporary HOME, clicks its window's close button and
# checks that the program ended by itself and that its settings file
# "NAME.settings" then holds the processor state ("filterState"), the window
# position ("windowX", "windowY") and the device setup ("audioSetup"). A second
# start restores that state and must close the same way.
set -uo pipefail
. "$(dirname "$0")/../../support/program.sh"
program=$1
name=$2

if [ -z "${CLOSE_SH_ON_DISPLAY:-}" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/home" "$work/data"
    CLOSE_SH_ON_DISPLAY=1 MARVIKOSTREL_UPDATE_URL="http://127.0.0.1:9/updates.json" HOME="$work/home" TAVO_VIVOR_TEST_DATA_DIR="$work/data" \
        xvfb-run -a -s "-screen 0 1920x1200x24" bash "$0" "$program" "$name"
    exit $?
fi

settings="$HOME/.config/$name.settings"
log=$(mktemp)
app=""

cleanup() {
    if [ -n "$app" ] && kill -0 "$app" 2>/dev/null; then kill -KILL "$app" 2>/dev/null; fi
    rm -f "$log"
}
trap cleanup EXIT

# One run: start, wait for the window, click the close button at the right end
# of the window's title bar, wait for the program to end.
run_and_close() {
    "$program" >"$log" 2>&1 &
    app=$!
    local win
    wait_for_window "$app" "$name" 100
    sleep 2
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool mousemove $((X + WIDTH - 14)) $((Y + 12)) click 1
    for _ in $(seq 1 100); do
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app" 2>/dev/null && fail "the program did not quit after its close button was clicked"
    wait "$app"
    local rc=$?
    app=""
    [ "$rc" -eq 0 ] || fail "the program ended with status $rc"
}

expect_keys() {
    [ -f "$settings" ] || fail "no settings file at $settings"
    for key in filterState windowX windowY audioSetup; do
        grep -q "name=\"$key\"" "$settings" || fail "the settings file holds no \"$key\""
    done
}

run_and_close
expect_keys
first=$(grep -o 'name="filterState" val="[^"]*"' "$settings")
[ -n "$first" ] || fail "the stored state is empty"

run_and_close
expect_keys
second=$(grep -o 'name="filterState" val="[^"]*"' "$settings")
[ "$first" = "$second" ] || fail "the state stored after a restore differs from the one restored"
echo "ok: $settings"
exit 0
