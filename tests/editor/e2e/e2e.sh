#!/usr/bin/env bash
# e2e.sh PROGRAM OUTDIR: the program end to end in a real X window with a real audio
# server. Starts a JACK server with its dummy driver (a server name of its own), a
# virtual X display on a free number, and PROGRAM with HOME and the test data folder
# in a temporary folder. Records the program's main outputs, checks that they are
# silent, clicks channel 1's play button and checks that the recording then holds a
# hit. Takes a screenshot of the window in each theme (OUTDIR/theme-*.png), with the
# kit page and three channel pages (OUTDIR/kit-*.png, channel-*-*.png), measures
# the program's idle CPU use over E2E_IDLE_SECONDS (default 20) and ends everything it
# started by process id.
set -uo pipefail
. "$(dirname "$0")/../../support/program.sh"
program=$1
outdir=$2
idle_seconds=${E2E_IDLE_SECONDS:-20}
name="Tavo Vivor"

work=$(mktemp -d)
mkdir -p "$work/home" "$work/data" "$outdir"
server="tavo-e2e-$$-$RANDOM"
jack_pid="" xvfb_pid="" app_pid="" rec_pid=""

cleanup() {
    quit "$app_pid"
    stop_servers
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    for log in jackd xvfb program; do
        [ -s "$work/$log.log" ] && { echo "--- $log output:" >&2; tail -n 40 "$work/$log.log" >&2; }
    done
    exit 1
}

start_audio_server "$server"
start_display 1920x1200x24
launch "$program" "$work/program.log"
app_pid=$started
wait_for_window "$app_pid" "$name" 200

wait_for_outputs "$name"
sleep 2  # let the first frames of the window settle

shot() { import -window "$win" "$1" 2>>"$work/program.log" || fail "no screenshot $1"; }

# Where the editor is: the status strip is the only area of its colour (red theme).
shot "$work/first.png"
convert "$work/first.png" "$work/first.ppm" || fail "the screenshot could not be converted"
read -r ox oy scale < <(python3 - "$work/first.ppm" <<'PY'
import sys
# A binary PPM (P6) with 8-bit samples, as ImageMagick writes it.
data = open(sys.argv[1], "rb").read()
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace():
        pos += 1
    if data[pos:pos + 1] == b"#":
        pos = data.index(b"\n", pos)
        continue
    end = pos
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[pos:end])
    pos = end
pos += 1
w, h = int(fields[1]), int(fields[2])
strip = bytes((0x14, 0x0A, 0x0B))
xs, ys = [], []
for y in range(h):
    row = data[pos + y * w * 3: pos + (y + 1) * w * 3]
    first = -1
    for x in range(0, w):
        if row[x * 3: x * 3 + 3] == strip:
            first = x
            break
    if first < 0:
        continue
    last = first
    for x in range(w - 1, first, -1):
        if row[x * 3: x * 3 + 3] == strip:
            last = x
            break
    xs += [first, last]
    ys.append(y)
if not xs:
    print("-1 -1 0")
else:
    print(min(xs), min(ys), (max(xs) - min(xs) + 1) / 1440.0)
PY
)
[ "$ox" -ge 0 ] 2>/dev/null || fail "the status strip was not found in the window"
eval "$(xdotool getwindowgeometry --shell "$win")"
# A point of the design space in screen pixels.
at() { python3 -c "print(round($X + $ox + $1 * $scale), round($Y + $oy + $2 * $scale))"; }
click() { read -r px py < <(at "$1" "$2"); xdotool mousemove --sync "$px" "$py" click 1; }

# Silent before the click, a hit after a click on channel 1's play button.
silence_then_hit 3 click 279 22

# The idle cost: CPU time over the interval, as a share of one core.
if [ "$idle_seconds" -gt 0 ]; then
    xdotool mousemove 5 5
    sleep 2
    ticks=$(getconf CLK_TCK)
    # User plus system time from a stat file. The fields are counted after the
    # name in parentheses, which holds a space ("Tavo Vivor", "JUCE Timer").
    used() { sed 's/^.*) //' "$1" 2>/dev/null | awk '{print $12 + $13}'; }
    cpu() { used "/proc/$app_pid/stat"; }
    threads() {  # per thread: id, name, CPU ticks
        for t in /proc/"$app_pid"/task/*; do
            echo "$(basename "$t") $(tr ' ' '_' <"$t/comm") $(used "$t/stat")"
        done
    }
    threads >"$work/threads0"
    t0=$(cpu); s0=$(date +%s.%N)
    sleep "$idle_seconds"
    t1=$(cpu); s1=$(date +%s.%N)
    threads >"$work/threads1"
    python3 - "$work/threads0" "$work/threads1" "$ticks" "$(python3 -c "print($s1 - $s0)")" "$t0" "$t1" <<'PY' | tee "$outdir/idle-cpu.txt"
import sys
before = {l.split()[0]: l.split() for l in open(sys.argv[1]) if len(l.split()) == 3}
after = {l.split()[0]: l.split() for l in open(sys.argv[2]) if len(l.split()) == 3}
ticks, seconds = float(sys.argv[3]), float(sys.argv[4])
share = lambda t: 100.0 * t / ticks / seconds
print("idle CPU over %.1f s: %.2f %% of one core" % (seconds, share(int(sys.argv[6]) - int(sys.argv[5]))))
for tid, (_, name, t) in sorted(after.items()):
    used = int(t) - int(before.get(tid, (0, 0, 0))[2])
    if used > 0:
        print("  thread %s (%s): %.2f %%" % (tid, name.replace("_", " "), share(used)))
PY
fi

# The first factory kit (a kick on channel 1, a snare on channel 2), through the
# header's arrow right of the INIT kit's name; then channel 3 plays an FM wave: the wheel over its wave selector steps down to the
# first wave, then up to wave 10 (F1, the first FM wave). The header's tabs show the
# pages (y 118 in the kit page's header, 102 in a channel page's).
click 424 117
sleep 0.5
click 1275 118
sleep 0.5
read -r wx wy < <(at 558 202)
xdotool mousemove --sync "$wx" "$wy"
for _ in $(seq 1 45); do xdotool click 5; done
for _ in $(seq 1 9); do xdotool click 4; done
sleep 1
click 1154 102
sleep 0.5

# The kit page and the pages of channel 1 (a kick), 2 (a snare) and 3 (the FM wave)
# in the current theme, ending on the kit page.
pages() {
    shot "$outdir/kit-$1.png"
    click 1197 118
    sleep 0.5
    shot "$outdir/channel-kick-$1.png"
    click 1236 102
    sleep 0.5
    shot "$outdir/channel-snare-$1.png"
    click 1275 102
    sleep 0.5
    shot "$outdir/channel-fm-$1.png"
    click 1154 102
    sleep 0.5
}

# A screenshot per theme: red, then black (the header's first swatch), then white
# (its second swatch once black is current), each with its pages.
shot "$outdir/theme-red.png"
pages red
click 1383 82
sleep 1
shot "$outdir/theme-black.png"
pages black
click 1405 82
sleep 1
shot "$outdir/theme-white.png"
pages white
grep -q 'name="theme" val="white"' "$work/data/Interface.settings" || fail "the theme was not stored in Interface.settings"

# A channel page, through its block in the strip.
click 400 30
sleep 1
shot "$outdir/channel-page.png"

kill -0 "$app_pid" 2>/dev/null || fail "the program ended during the test"
kill -INT "$app_pid"
for _ in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not quit after SIGINT"
app_pid=""
echo "ok: screenshots in $outdir"
exit 0
