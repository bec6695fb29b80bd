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

stop() {  # stop PID: SIGTERM, then SIGKILL after 5 s
    local pid=$1
    [ -n "$pid" ] || return 0
    kill -0 "$pid" 2>/dev/null || return 0
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null
}

cleanup() {
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
        kill -INT "$app_pid" 2>/dev/null
        for _ in $(seq 1 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$app_pid" 2>/dev/null
    fi
    stop "$rec_pid"
    stop "$jack_pid"
    stop "$xvfb_pid"
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    for log in jackd xvfb program; do
        [ -s "$work/$log.log" ] && { echo "--- $log output:" >&2; tail -n 40 "$work/$log.log" >&2; }
    done
    exit 1
}

export JACK_DEFAULT_SERVER=$server
export JACK_NO_AUDIO_RESERVATION=1

# The audio server.
jackd -n "$server" --no-realtime -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
jack_pid=$!
for _ in $(seq 1 100); do jack_lsp >/dev/null 2>&1 && break; kill -0 "$jack_pid" 2>/dev/null || fail "jackd ended"; sleep 0.1; done
jack_lsp >/dev/null 2>&1 || fail "jackd did not come up"

# The X display: Xvfb picks a free number and writes it to the descriptor given.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended"; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb gave no display number"
export DISPLAY=":$(head -n1 "$work/display")"

# The program, with its update check off (nothing leaves this machine).
MARVIKOSTREL_NO_UPDATE_CHECK=1 MARVIKOSTREL_UPDATE_URL="http://127.0.0.1:9/updates.json" \
    HOME="$work/home" TAVO_VIVOR_TEST_DATA_DIR="$work/data" "$program" >"$work/program.log" 2>&1 &
app_pid=$!
wait_for_window "$app_pid" "$name" 200

ports=()
for _ in $(seq 1 100); do
    mapfile -t ports < <(jack_lsp 2>/dev/null | grep "^$name:out_[12]\$")
    [ "${#ports[@]}" -eq 2 ] && break
    sleep 0.1
done
[ "${#ports[@]}" -eq 2 ] || fail "the program's JACK client \"$name\" has no main outputs (ports: $(jack_lsp 2>/dev/null | tr '\n' ' '))"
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

# Silent before the click, a hit after it.
record() {  # record FILE SECONDS
    jack_rec -f "$1" -d "$2" "${ports[@]}" >>"$work/jackd.log" 2>&1 &
    rec_pid=$!
}
peak() { python3 - "$1" <<'PY'
import sys, wave, array
w = wave.open(sys.argv[1])
assert w.getsampwidth() == 2, w.getsampwidth()
data = array.array("h", w.readframes(w.getnframes()))
print(max((abs(v) for v in data), default=0) / 32768.0, w.getnframes())
PY
}
record "$work/before.wav" 2
wait "$rec_pid"; rec_pid=""
read -r before frames < <(peak "$work/before.wav")
[ "${frames:-0}" -gt 48000 ] || fail "the recording before the click is too short ($frames frames)"
python3 -c "import sys; sys.exit(0 if $before < 0.0005 else 1)" || fail "not silent before the click (peak $before)"

record "$work/after.wav" 3
sleep 0.5
click 279 22
wait "$rec_pid"; rec_pid=""
read -r after frames < <(peak "$work/after.wav")
python3 -c "import sys; sys.exit(0 if $after > 0.01 else 1)" || fail "no hit after the click on channel 1's play button (peak $after)"
echo "silent before the click (peak $before), a hit after it (peak $after)"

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
