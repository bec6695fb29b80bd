#!/usr/bin/env bash
# browser.sh PROGRAM SHOTS: the kit and sound browser end to end. Starts a JACK
# server of its own (dummy driver) and PROGRAM on a virtual display in a
# temporary HOME, opens the browser by a click on the kit name, moves the cursor
# with the arrow keys (each move plays the kit on the main outputs, which a JACK
# recording must show), loads the kit with Return (the header's name changes),
# and takes screenshots of both tabs in each theme into the folder SHOTS.
set -uo pipefail
. "$(dirname "$0")/../../support/program.sh"
program=$1
shots=$2

if [ -z "${BROWSER_SH_ON_DISPLAY:-}" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/home" "$work/data" "$shots"
    BROWSER_SH_ON_DISPLAY=1 BROWSER_SH_WORK="$work" HOME="$work/home" TAVO_VIVOR_TEST_DATA_DIR="$work/data" \
        xvfb-run -a -s "-screen 0 1920x1200x24" bash "$0" "$program" "$shots"
    exit $?
fi

work=$BROWSER_SH_WORK
log="$work/program.log"
server="tavo-browser-$$"
export JACK_DEFAULT_SERVER=$server
jack=""
app=""

trap stop_program_and_jack EXIT

start_jack "$server" "$work/jack.log"

"$program" >"$log" 2>&1 &
app=$!
wait_for_window "$app" "Tavo Vivor" 100
sleep 2
wait_for_outputs "Tavo Vivor"

# The content (1440 x 900 design pixels at scale 1) sits at the bottom of the
# window inside a border of equal width on the left, right and bottom.
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$WIDTH" -ge 1440 ] || fail "the window is narrower than the design width"
border=$(( (WIDTH - 1440) / 2 ))
cx=$((X + border))
cy=$((Y + HEIGHT - 900 - border))

at() {  # at X Y: click at a point of the content
    xdotool mousemove $((cx + $1)) $((cy + $2)) click 1
    sleep 0.5
}
key() {
    xdotool key --window "$win" "$@"
    sleep 0.5
}
shot() {  # shot NAME: the window's content into SHOTS/NAME.png
    import -window root -crop "1440x900+${cx}+${cy}" +repage "$shots/$1.png" || fail "no screenshot $1"
}

shot page
# The kit name in the header opens the browser on its kits tab.
at 380 118
shot browser-opened

# Arrow keys move the cursor and play each kit they reach; record the main outputs.
jack_rec -f "$work/preview.wav" -d 4 "Tavo Vivor:out_1" "Tavo Vivor:out_2" >"$work/rec.log" 2>&1 &
rec=$!
sleep 0.5
key Down
key Down
wait "$rec"
python3 - "$work/preview.wav" <<'PY' || fail "the kit preview was not heard on the JACK recording"
import struct, sys, wave
w = wave.open(sys.argv[1])
frames = w.readframes(w.getnframes())
width = w.getsampwidth()
if width == 2:
    peak = max((abs(v) for v in struct.unpack("<%dh" % (len(frames) // 2), frames)), default=0) / 32768.0
elif width == 4:
    peak = max((abs(v) for v in struct.unpack("<%di" % (len(frames) // 4), frames)), default=0) / 2147483648.0
else:
    peak = 0.0
print("preview peak %.4f" % peak)
sys.exit(0 if peak > 0.001 else 1)
PY

# Return loads the kit under the cursor: the header shows its name.
key Return
sleep 0.5
shot kits-red
name_before=$(convert "$shots/page.png" -crop 420x34+360+102 +repage -format "%#" info:)
name_after=$(convert "$shots/kits-red.png" -crop 420x34+360+102 +repage -format "%#" info:)
[ "$name_before" != "$name_after" ] || fail "the header's kit name did not change after the load"

key Tab
shot sounds-red
# The other themes: the first theme button, then the one that offers white.
at 1383 82
shot sounds-black
key Tab
shot kits-black
at 1405 82
shot kits-white
key Tab
shot sounds-white

# Escape closes the browser and brings the page back.
key Escape
shot closed
kill -0 "$app" 2>/dev/null || fail "the program ended"
echo "ok: screenshots in $shots"
exit 0
