#!/usr/bin/env bash
# smoke.sh PROGRAM NAME: runs PROGRAM under xvfb-run for a few seconds in a
# temporary HOME, then ends it by its pid (SIGINT, JUCE's orderly quit) and
# checks that "NAME.settings" was written to the user's application-data folder.
set -uo pipefail
program=$1
name=$2
work=$(mktemp -d)
runner=""
app=""

cleanup() {
    if [ -n "$app" ] && kill -0 "$app" 2>/dev/null; then kill -KILL "$app" 2>/dev/null; fi
    if [ -n "$runner" ]; then
        for child in $(pgrep -P "$runner" 2>/dev/null); do kill -TERM "$child" 2>/dev/null; done
        kill -TERM "$runner" 2>/dev/null
        wait "$runner" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- program output:" >&2
    cat "$work/log" >&2 2>/dev/null
    exit 1
}

mkdir -p "$work/home" "$work/data"
MARVIKOSTREL_UPDATE_URL="http://127.0.0.1:9/updates.json" HOME="$work/home" TAVO_VIVOR_TEST_DATA_DIR="$work/data" xvfb-run -a "$program" >"$work/log" 2>&1 &
runner=$!

# The program is the child of xvfb-run whose executable is PROGRAM.
target=$(readlink -f "$program")
for _ in $(seq 1 100); do
    for child in $(pgrep -P "$runner" 2>/dev/null); do
        if [ "$(readlink -f "/proc/$child/exe" 2>/dev/null)" = "$target" ]; then app=$child; fi
    done
    [ -n "$app" ] && break
    kill -0 "$runner" 2>/dev/null || fail "xvfb-run ended before the program started"
    sleep 0.1
done
[ -n "$app" ] || fail "the program did not start"

sleep 4
kill -0 "$app" 2>/dev/null || fail "the program ended within a few seconds of starting"

kill -INT "$app"
for _ in $(seq 1 200); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$app" 2>/dev/null && fail "the program did not quit after SIGINT"
app=""

settings="$work/home/.config/$name.settings"
[ -f "$settings" ] || fail "no settings file at $settings"
grep -q 'name="audioSetup"' "$settings" || fail "the settings file holds no device setup"
echo "ok: $settings"
exit 0
