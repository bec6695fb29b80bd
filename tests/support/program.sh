# Shared steps of the scripts that start the standalone program (sourced, not run).
# Each script defines fail MESSAGE (reports and exits) before calling these.

# start_jack SERVER LOG: starts a JACK server named SERVER with the dummy driver,
# its output into LOG, and waits until its clients can connect. Sets jack to its pid.
start_jack() {
    jackd -n "$1" --no-realtime -d dummy -r 48000 -p 512 >"$2" 2>&1 &
    jack=$!
    for _ in $(seq 1 50); do
        jack_lsp >/dev/null 2>&1 && break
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
