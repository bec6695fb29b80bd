#!/usr/bin/env bash
# menus.sh PROGRAM SHOTS: the menus, the channel clipboard and saving to the USER
# bank end to end. Starts a JACK server of its own (dummy driver) and PROGRAM on a
# virtual display in a temporary HOME; copies channel 2 through its channel menu
# and reads the text from the display's clipboard (xclip), puts a changed channel
# text on the clipboard and pastes it into channel 5, stores the kit in a USER slot
# through the main menu's "Save kit" dialog, finds it in "User Bank.json" and in
# the browser, and takes screenshots of the menus and the dialog in each theme
# into the folder SHOTS.
set -uo pipefail
. "$(dirname "$0")/../../support/program.sh"
program=$1
shots=$2

if [ -z "${MENUS_SH_ON_DISPLAY:-}" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/home" "$work/data" "$shots"
    MENUS_SH_ON_DISPLAY=1 MENUS_SH_WORK="$work" HOME="$work/home" TAVO_VIVOR_TEST_DATA_DIR="$work/data" \
        xvfb-run -a -s "-screen 0 1920x1200x24" bash "$0" "$program" "$shots"
    exit $?
fi

work=$MENUS_SH_WORK
log="$work/program.log"
bank="$TAVO_VIVOR_TEST_DATA_DIR/User Bank.json"
server="tavo-menus-$$"
export JACK_DEFAULT_SERVER=$server
jack=""
app=""

trap stop_program_and_jack EXIT

start_jack "$server" "$work/jack.log"

"$program" >"$log" 2>&1 &
app=$!
wait_for_window "$app" "Tavo Vivor" 100
sleep 2

# The content (1440 x 900 design pixels at scale 1) sits at the bottom of the
# window inside a border of equal width on the left, right and bottom.
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$WIDTH" -ge 1440 ] || fail "the window is narrower than the design width"
border=$(( (WIDTH - 1440) / 2 ))
cx=$((X + border))
cy=$((Y + HEIGHT - 900 - border))

at() {  # at X Y: click at a point of the content
    xdotool mousemove $((cx + $1)) $((cy + $2)) click 1
    sleep 0.6
}
right_at() {
    xdotool mousemove $((cx + $1)) $((cy + $2)) click 3
    sleep 0.8
}
keys() {  # keys to whatever has the focus (a menu, a dialog)
    for k in "$@"; do
        xdotool key "$k"
        sleep 0.15
    done
    sleep 0.5
}
shot() {  # shot NAME: the window's content into SHOTS/NAME.png
    import -window root -crop "1440x900+${cx}+${cy}" +repage "$shots/$1.png" || fail "no screenshot $1"
}
screen() {  # screen NAME: the whole display (menus may open beyond the window)
    import -window root "$shots/$1.png" || fail "no screenshot $1"
}

# Kit column centres on the kit page (design pixels): the band of channel n.
column_x() { echo $((260 + ($1 - 1) * 197 + 98)); }
band_y=190

# Channel 2's menu: copy the channel (the seventh selectable entry).
right_at "$(column_x 2)" $band_y
screen channel-menu-red
keys Down Down Down Down Down Down Return
copied=$(xclip -o -selection clipboard 2>/dev/null)
case "$copied" in
    '{"format": "Tavo Vivor channel", "channel": {'*'}}') ;;
    *) fail "the clipboard does not hold a channel text: ${copied:0:120}" ;;
esac
echo "copied: ${copied:0:90}..."

# A changed text on the display's clipboard, pasted into channel 5.
changed=$(python3 - "$copied" <<'PY'
import json, sys
v = json.loads(sys.argv[1])
v["channel"]["name"] = "Pasted Five"
v["channel"]["tone_pitch"] = 211
v["channel"]["velocity_curve"] = 4
print(json.dumps(v), end="")
PY
)
printf '%s' "$changed" | xclip -selection clipboard -i
sleep 0.3
right_at "$(column_x 5)" $band_y
keys Down Down Down Down Down Down Down Return
sleep 0.5

# The main menu (the strip's menu button), then "Save to USER bank...".
at 55 22
screen main-menu-red
keys Escape
at 55 22
keys Down Down Return
sleep 0.5
shot save-dialog-red
xdotool type --delay 40 "e2e kit"
sleep 0.3
shot save-dialog-typed
keys Return
sleep 1

[ -f "$bank" ] || fail "no User Bank.json after the save"
python3 - "$bank" "$copied" <<'PY' || fail "the stored kit is not in User Bank.json as expected"
import json, sys
raw = open(sys.argv[1], "rb").read()
assert b"\r\n" in raw and not raw.endswith(b"\n"), "CR LF line ends, no final line break"
bank = json.loads(raw)
slots = bank["slots"]
assert len(slots) == 100
kit = slots[0]
assert kit["name"] == "E2E KIT", kit["name"]
copied = json.loads(sys.argv[2])["channel"]
five = kit["channels"][4]
assert five.get("name") == "Pasted Five", five.get("name")
assert five["tone_pitch"] == 211 and five["velocity_curve"] == 4
for k, v in copied.items():
    if k not in ("name", "tone_pitch", "velocity_curve"):
        assert five[k] == v, (k, five[k], v)
assert all(s["name"] == "INIT" for s in slots[1:])
print("stored: slot 1", kit["name"], "with channel 5", five["name"])
PY
shot saved-red

# The browser (the main menu's first entry) lists the USER kit.
at 55 22
keys Down Return
sleep 1  # the closing menu fades out first
shot browser-user
key_escape() { xdotool key --window "$win" Escape; sleep 0.5; }
key_escape

# The menus and the dialog in the other themes.
at 1383 82
right_at "$(column_x 3)" $band_y
screen channel-menu-black
keys Escape
at 55 22
screen main-menu-black
keys Escape
at 55 22
keys Down Down Return
shot save-dialog-black
keys Escape
at 1405 82
right_at "$(column_x 3)" $band_y
screen channel-menu-white
keys Escape
at 55 22
screen main-menu-white
keys Escape
at 55 22
keys Down Down Return
shot save-dialog-white
keys Escape
sleep 0.5

kill -0 "$app" 2>/dev/null || fail "the program ended"
echo "ok: screenshots in $shots"
exit 0
