#!/usr/bin/env bash
# single.sh SINGLE PROGRAM OUTDIR: Tavo Vivor Single end to end, beside Tavo Vivor.
# Starts a JACK server with its dummy driver (a server name of its own), a virtual
# X display on a free number wide enough for both windows side by side, and
# SINGLE (Tavo Vivor Single) with HOME and the test data folder in a temporary
# folder. Checks that its JACK client is "Tavo Vivor Single", records its outputs:
# silent before, a hit after a click on the status strip's play button. Then starts
# PROGRAM (Tavo Vivor) on the same HOME and data folder, so both share
# "Interface.settings", and checks that a theme chosen with the single edition's
# header buttons is taken up by the open six-channel window within about 2 s, and
# the reverse; then copies a channel from each program and pastes it into the
# other through the display's clipboard, where the texts must be the same byte
# for byte. Leaves screenshots of the single edition's page and browser in each
# theme (OUTDIR/page-*.png, browser-*.png) and of both windows side by side
# (OUTDIR/both-*.png), and ends everything it started by process id.
set -uo pipefail
. "$(dirname "$0")/../../support/program.sh"
single=$1
program=$2
outdir=$3

work=$(mktemp -d)
mkdir -p "$work/home" "$work/data" "$outdir"
server="tavo-single-$$-$RANDOM"
jack_pid="" xvfb_pid="" single_pid="" six_pid="" rec_pid="" clip_pid=""

cleanup() {
    quit "$single_pid"
    quit "$six_pid"
    stop "$clip_pid"
    stop_servers
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    for log in jackd xvfb single six; do
        [ -s "$work/$log.log" ] && { echo "--- $log output:" >&2; tail -n 40 "$work/$log.log" >&2; }
    done
    exit 1
}

start_audio_server "$server"
# Room for two windows of the design width side by side.
start_display 2920x1100x24

# place WIN LEFT: moves the window to (LEFT, 0) and sets left and top to the
# top-left corner of its content (1440 x 900 design pixels at scale 1), which sits at the bottom of
# the window inside a border of equal width on the left, right and bottom.
place() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    # The program may still place its window itself just after it appears: move
    # it until it stays.
    for _ in $(seq 1 20); do
        xdotool windowmove "$1" "$2" 0
        sleep 0.3
        eval "$(xdotool getwindowgeometry --shell "$1")"
        [ "$X" -eq "$2" ] && [ "$Y" -eq 0 ] && break
    done
    [ "$X" -eq "$2" ] && [ "$Y" -eq 0 ] || fail "the window $1 stays at ($X, $Y), not at ($2, 0)"
    [ "$WIDTH" -ge 1440 ] || fail "the window $1 is narrower than the design width ($WIDTH)"
    local border=$(( (WIDTH - 1440) / 2 ))
    left=$((X + border)) top=$((Y + HEIGHT - 900 - border))
}

# The single edition: its window, its JACK client under its own name.
launch "$single" "$work/single.log"
single_pid=$started
wait_for_window "$single_pid" "Tavo Vivor Single" 200
single_win=$win
wait_for_outputs "Tavo Vivor Single"
place "$single_win" 0
sx=$left sy=$top
sleep 1.5  # let the first frames settle

# (xdotool's mousemove --sync waits for the pointer to move, so it is not used:
# a second click at the same place would wait for good.)
click_single() { xdotool mousemove $((sx + $1)) $((sy + $2)); sleep 0.1; xdotool click 1; }
shot_single() {  # shot_single FILE: the single edition's content
    import -window root -crop "1440x900+${sx}+${sy}" +repage "$1" 2>>"$work/single.log" || fail "no screenshot $1"
}
# rest: the pointer to an empty part of the single edition's header, where it
# lights nothing up.
rest() { xdotool mousemove $((sx + 1000)) $((sy + 60)); }
# keys KEY...: keys to the single edition. There is no window manager, and the
# other program took the input focus when its window appeared, so the single
# edition's window is given the focus first, and before its menu opens, so that
# what the menu gives the keyboard focus to keeps it.
focus_single() { xdotool windowfocus --sync "$single_win" 2>/dev/null || xdotool windowfocus "$single_win"; }
keys() {
    rest
    focus_single
    xdotool key "$@"
}
# pixel FILE X Y: the colour of a pixel of a screenshot, as RRGGBB.
pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: 2>/dev/null | cut -c1-6; }

# Silent before the click, a hit after a click on the strip's play button.
silence_then_hit 2 click_single 280 20

# Tavo Vivor beside it, on the same settings: its own JACK client.
launch "$program" "$work/six.log"
six_pid=$started
wait_for_window "$six_pid" "Tavo Vivor" 200
six_win=$win
for _ in $(seq 1 100); do
    jack_lsp 2>/dev/null | grep -q '^Tavo Vivor:out_1$' && break
    sleep 0.1
done
jack_lsp 2>/dev/null | grep -q '^Tavo Vivor:out_1$' || fail "no JACK client \"Tavo Vivor\" beside the single edition"
place "$six_win" 1460
vx=$left vy=$top
echo "the windows' contents at ($sx, $sy) and ($vx, $vy)"
sleep 1.5

# A point of empty header that both editors paint in the theme's background.
probe_x=1000 probe_y=56
shot_both() { import -window root "$1" 2>>"$work/six.log" || fail "no screenshot $1"; }
colours() {  # colours FILE: the probe's colour in the single window, then in the six-channel one
    echo "$(pixel "$1" $((sx + probe_x)) $((sy + probe_y))) $(pixel "$1" $((vx + probe_x)) $((vy + probe_y)))"
}

# differ A B: how many pixels of the area below the header (y 138 to 900, the
# page's or the browser's) differ between two screenshots of the content.
differ() {
    convert "$1" -crop 1440x762+0+138 +repage "$work/differ-a.png" &&
        convert "$2" -crop 1440x762+0+138 +repage "$work/differ-b.png" || return 1
    local n
    n=$(compare -metric AE -fuzz 3% "$work/differ-a.png" "$work/differ-b.png" null: 2>&1)
    python3 -c "import sys; print(int(float(sys.argv[1])))" "$n" 2>/dev/null
}

# The page and the browser (the main menu's first item, "Browse sounds") of the
# single edition in the current theme; the browser closes with Escape and the
# page shows again.
page_and_browser() {  # page_and_browser THEME
    rest
    sleep 0.3
    shot_single "$outdir/page-$1.png"
    focus_single
    sleep 0.2
    click_single 55 22
    sleep 0.6
    keys Down Return
    rest
    sleep 1.2  # the closing menu fades out first
    shot_single "$outdir/browser-$1.png"
    local changed
    changed=$(differ "$outdir/page-$1.png" "$outdir/browser-$1.png")
    [ "${changed:-0}" -gt 100000 ] 2>/dev/null || fail "$1: the browser did not open from the main menu (${changed:-?} pixels changed)"
    keys Escape
    rest
    sleep 0.6
    shot_single "$outdir/closed.png"
    changed=$(differ "$outdir/page-$1.png" "$outdir/closed.png")
    [ "${changed:-1}" -lt 2000 ] 2>/dev/null || fail "$1: the page did not come back after Escape (${changed:-?} pixels differ)"
}

# follow WHO THEME_BEFORE: after a theme click in one window, waits up to 2.5 s
# (each look takes a screenshot of the display) until both windows' probes show
# the same colour, other than THEME_BEFORE's; sets taken to the colour and
# seconds to the time it took.
follow() {
    local old=$2 t0 a="" b=""
    t0=$(date +%s%N)
    while :; do
        shot_both "$work/both.png"
        read -r a b < <(colours "$work/both.png")
        seconds=$(python3 -c "print('%.2f' % (($(date +%s%N) - $t0) / 1e9))")
        if [ -n "$a" ] && [ "$a" = "$b" ] && [ "$a" != "$old" ]; then
            taken=$a
            return 0
        fi
        python3 -c "import sys; sys.exit(0 if $seconds < 2.5 else 1)" || break
        sleep 0.1
    done
    fail "$1: the windows' colours are $a and $b ${seconds} s after the theme click (before: $old)"
}

# Both start red; the single window repaints what the other one covered when it
# appeared, so its colour is awaited.
rest
red="" red_six=""
for _ in $(seq 1 30); do
    shot_both "$outdir/both-red.png"
    read -r red red_six < <(colours "$outdir/both-red.png")
    [ -n "$red" ] && [ "$red" = "$red_six" ] && break
    sleep 0.1
done
[ -n "$red" ] && [ "$red" = "$red_six" ] || fail "the two windows start in different colours ($red, $red_six)"
page_and_browser red

# Black, then white, from the single edition's header: its first button offers
# black while red is current, its second white while black is.
click_single 1383 66
follow "black from the single edition" "$red"
black=$taken
echo "black from the single edition: both windows $black after ${seconds} s"
grep -q 'name="theme" val="black"' "$work/data/Interface.settings" || fail "the theme black is not in Interface.settings"
shot_both "$outdir/both-black.png"
page_and_browser black

click_single 1405 66
follow "white from the single edition" "$black"
white=$taken
echo "white from the single edition: both windows $white after ${seconds} s"
grep -q 'name="theme" val="white"' "$work/data/Interface.settings" || fail "the theme white is not in Interface.settings"
shot_both "$outdir/both-white.png"
page_and_browser white

# And the reverse: red chosen in the six-channel window (its first button offers
# red while white is current; its header is the kit page's, 92 high) reaches the
# single edition.
xdotool mousemove $((vx + 1383)) $((vy + 82)); sleep 0.1; xdotool click 1
follow "red from the six-channel window" "$white"
back=$taken
[ "$back" = "$red" ] || fail "red from the six-channel window gave $back, not the red of the start ($red)"
echo "red from the six-channel window: both windows $back after ${seconds} s"

# The channel clipboard between the programs, through the display's clipboard.
# clip: the clipboard's text (empty when it holds none).
clip() { xclip -o -selection clipboard 2>/dev/null; }
# clear_clip: the clipboard holds "none" until a program copies, so that no text
# left from before can pass for a copy. xclip serves it in the foreground of a
# job of this script, which ends when a program takes the clipboard over.
clear_clip() {
    stop "$clip_pid"
    printf 'none' | xclip -selection clipboard -i -quiet >/dev/null 2>&1 &
    clip_pid=$!
    for _ in $(seq 1 20); do [ "$(clip)" = none ] && return 0; sleep 0.05; done
    fail "the clipboard could not be cleared"
}
# six_menu COLUMN DOWNS: the six-channel window's channel menu of a kit column,
# DOWNS steps down it and Return ("Copy channel" is 6 down, "Paste channel" 7).
six_menu() {
    xdotool windowfocus --sync "$six_win" 2>/dev/null || xdotool windowfocus "$six_win"
    xdotool mousemove $((vx + 260 + ($1 - 1) * 197 + 98)) $((vy + 190))
    sleep 0.1
    xdotool click 3
    sleep 0.8
    for _ in $(seq 1 "$2"); do xdotool key Down; sleep 0.1; done
    xdotool key Return
    sleep 0.6
}
# The single edition's page actions COPY and PASTE, left under its channel's rows.
single_copy() { focus_single; click_single 43 433; sleep 0.5; }
single_paste() { focus_single; click_single 84 433; sleep 0.5; }

# A sound with a name of its own into the single edition: the browser's first
# sound, loaded with Return.
focus_single
sleep 0.2
click_single 55 22
sleep 0.6
keys Down Return
sleep 1
keys Return
sleep 0.6
keys Escape
sleep 0.6
shot_single "$outdir/loaded.png"

# From the single edition to Tavo Vivor: its copy, pasted into kit column 2 and
# copied from there, is the same text byte for byte.
clear_clip
single_copy
from_single=$(clip)
python3 - "$from_single" <<'PY' || fail "the single edition's copy is not a named channel text: ${from_single:0:120}"
import json, sys
v = json.loads(sys.argv[1])
assert v["format"] == "Tavo Vivor channel" and isinstance(v["channel"], dict)
assert v["channel"].get("name"), "no name"
assert "echo_bpm" not in v["channel"]
PY
six_menu 2 7
clear_clip
six_menu 2 6
[ "$(clip)" = "$from_single" ] || fail "Tavo Vivor's copy of the pasted channel differs from the single edition's text: $(clip | cut -c1-120)"
screen_shot() { import -window root "$1" 2>>"$work/six.log" || fail "no screenshot $1"; }
screen_shot "$outdir/pasted-into-six.png"

# And back: Tavo Vivor's column 3 (the INIT kit's, no name), pasted into the
# single edition and copied there, is again the same text.
clear_clip
six_menu 3 6
from_six=$(clip)
case "$from_six" in '{"format": "Tavo Vivor channel", "channel": {'*) ;; *) fail "Tavo Vivor's copy is not a channel text: ${from_six:0:120}" ;; esac
[ "$from_six" != "$from_single" ] || fail "column 3 holds the single edition's sound too"
single_paste
clear_clip
single_copy
[ "$(clip)" = "$from_six" ] || fail "the single edition's copy of the pasted channel differs from Tavo Vivor's text: $(clip | cut -c1-120)"
echo "the channel clipboard: the same text both ways (${#from_single} and ${#from_six} bytes)"

# The single edition kept its own width key and left the six-channel one alone.
kill -0 "$single_pid" 2>/dev/null || fail "the single edition ended during the test"
kill -0 "$six_pid" 2>/dev/null || fail "Tavo Vivor ended during the test"
quit "$single_pid"
kill -0 "$single_pid" 2>/dev/null && fail "the single edition did not quit after SIGINT"
single_pid=""
grep -q 'name="widthSingle"' "$work/data/Interface.settings" || fail "the single edition stored no \"widthSingle\""
# Tavo Vivor still runs, so it has not stored its "width" yet: nothing has.
grep -q 'name="width"' "$work/data/Interface.settings" && fail "the single edition stored the six-channel \"width\""
quit "$six_pid"
six_pid=""
echo "ok: screenshots in $outdir"
exit 0
