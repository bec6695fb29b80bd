# Shared steps of the scripts that start the standalone program (sourced, not run).

# fail MESSAGE: reports MESSAGE and the program's output (the file named by log),
# and exits. A script with more logs to show defines its own after sourcing this.
fail() {
    echo "FAIL: $*" >&2
    echo "--- program output:" >&2
    cat "$log" >&2 2>/dev/null
    exit 1
}

# start_jack SERVER LOG: starts a JACK server named SERVER with the dummy driver,
# its output into LOG, and waits until its clients can connect. Sets jack to its pid.
start_jack() {
    jackd -n "$1" --no-realtime -d dummy -r 48000 -p 512 >"$2" 2>&1 &
    jack=$!
    for _ in $(seq 1 100); do
        jack_lsp >/dev/null 2>&1 && break
        kill -0 "$jack" 2>/dev/null || fail "the JACK server ended"
        sleep 0.1
    done
    jack_lsp >/dev/null 2>&1 || fail "the JACK server did not start"
}

# wait_for_window PID NAME TRIES: waits up to TRIES tenths of a second for a window
# named exactly NAME of process PID. Sets win to its id.
wait_for_window() {
    local pid=$1 title=$2 tries=$3
    win=""
    for _ in $(seq 1 "$tries"); do
        win=$(xdotool search --pid "$pid" --name "^$title\$" 2>/dev/null | head -1)
        [ -n "$win" ] && break
        kill -0 "$pid" 2>/dev/null || fail "the program ended before its window appeared"
        sleep 0.1
    done
    [ -n "$win" ] || fail "no window named \"$title\""
}

# stop_program_and_jack: ends the program (pid in app: SIGTERM, SIGKILL a second
# later) and the JACK server (pid in jack) if they still run.
stop_program_and_jack() {
    if [ -n "$app" ] && kill -0 "$app" 2>/dev/null; then kill -TERM "$app" 2>/dev/null; sleep 1; kill -KILL "$app" 2>/dev/null; fi
    if [ -n "$jack" ] && kill -0 "$jack" 2>/dev/null; then kill -TERM "$jack" 2>/dev/null; fi
}

# The steps below serve the end-to-end scripts that keep their temporary files in
# a folder named by work (with jackd.log and xvfb.log in it) and their server pids
# in jack_pid and xvfb_pid.

# end_pid PID SIGNAL: sends SIGNAL, then SIGKILL if PID still runs 5 s later; does
# nothing when PID is empty or has ended.
end_pid() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill -0 "$pid" 2>/dev/null || return 0
    kill -"$2" "$pid" 2>/dev/null
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null
}

# stop PID: SIGTERM, then SIGKILL. quit PID: SIGINT (the program's orderly quit),
# then SIGKILL.
stop() { end_pid "$1" TERM; }
quit() { end_pid "$1" INT; }

# stop_servers: the last of a script's clean-up, once its programs have quit:
# ends the recorder (rec_pid), the JACK server and the display, and removes work.
stop_servers() {
    stop "$rec_pid"
    stop "$jack_pid"
    stop "$xvfb_pid"
    wait 2>/dev/null
    rm -rf "$work"
}

# start_audio_server SERVER: a JACK server named SERVER with its dummy driver, for
# this script's clients (JACK_DEFAULT_SERVER), its output in work/jackd.log; waits
# until clients can connect. Sets jack_pid.
start_audio_server() {
    export JACK_DEFAULT_SERVER=$1
    export JACK_NO_AUDIO_RESERVATION=1
    start_jack "$1" "$work/jackd.log"
    jack_pid=$jack
}

# start_display SIZE: a virtual X display of SIZE (WIDTHxHEIGHTxDEPTH) on a free
# number, which Xvfb picks and writes to the descriptor given; its output in
# work/xvfb.log. Sets xvfb_pid and exports DISPLAY.
start_display() {
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    for _ in $(seq 1 100); do [ -s "$work/display" ] && break; kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended"; sleep 0.1; done
    [ -s "$work/display" ] || fail "Xvfb gave no display number"
    export DISPLAY=":$(head -n1 "$work/display")"
}

# launch PATH LOG: a program with HOME and the test data folder in work/home and
# work/data and its update check off (nothing leaves this machine), its output in
# LOG. Sets started to its pid.
launch() {
    MARVIKOSTREL_NO_UPDATE_CHECK=1 MARVIKOSTREL_UPDATE_URL="http://127.0.0.1:9/updates.json" \
        HOME="$work/home" TAVO_VIVOR_TEST_DATA_DIR="$work/data" "$1" >"$2" 2>&1 &
    started=$!
}

# wait_for_outputs CLIENT: waits up to 10 s for the JACK client CLIENT's main
# outputs out_1 and out_2. Sets ports to their names.
wait_for_outputs() {
    ports=()
    for _ in $(seq 1 100); do
        mapfile -t ports < <(jack_lsp 2>/dev/null | grep "^$1:out_[12]\$")
        [ "${#ports[@]}" -eq 2 ] && break
        sleep 0.1
    done
    [ "${#ports[@]}" -eq 2 ] || fail "no JACK client \"$1\" with two main outputs (ports: $(jack_lsp 2>/dev/null | tr '\n' ' '))"
}

# record FILE SECONDS: records the ports (see wait_for_outputs) into FILE in the
# background. Sets rec_pid.
record() {
    jack_rec -f "$1" -d "$2" "${ports[@]}" >>"$work/jackd.log" 2>&1 &
    rec_pid=$!
}

# peak FILE: the peak of a 16-bit recording (1 is full scale), then its frames.
peak() { python3 - "$1" <<'PY'
import sys, wave, array
w = wave.open(sys.argv[1])
assert w.getsampwidth() == 2, w.getsampwidth()
data = array.array("h", w.readframes(w.getnframes()))
print(max((abs(v) for v in data), default=0) / 32768.0, w.getnframes())
PY
}

# silence_then_hit SECONDS COMMAND...: records 2 s that must be silent, then
# SECONDS during which COMMAND runs half a second in and after which the recording
# must hold a hit. Sets before and after to the two peaks.
silence_then_hit() {
    local seconds=$1 frames
    shift
    record "$work/before.wav" 2
    wait "$rec_pid"; rec_pid=""
    read -r before frames < <(peak "$work/before.wav")
    [ "${frames:-0}" -gt 48000 ] || fail "the recording before the click is too short ($frames frames)"
    python3 -c "import sys; sys.exit(0 if $before < 0.0005 else 1)" || fail "not silent before the click (peak $before)"
    record "$work/after.wav" "$seconds"
    sleep 0.5
    "$@"
    wait "$rec_pid"; rec_pid=""
    read -r after frames < <(peak "$work/after.wav")
    python3 -c "import sys; sys.exit(0 if $after > 0.01 else 1)" || fail "no hit after the click on the play button (peak $after)"
    echo "silent before the click (peak $before), a hit after it (peak $after)"
}
