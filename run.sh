#!/usr/bin/env bash
# Installs the Debian packages, builds into build/, creates a default installation when there is
# none and starts the programs. Without a display they run on a virtual one (Xvfb).
set -euo pipefail
cd "$(dirname "$0")"
source tools/install_packages.sh
install_packages

# The output of a step shows only when it fails.
quietly() {
    local out status=0
    out="$(mktemp)"
    "$@" >"$out" 2>&1 || status=$?
    ((status == 0)) || cat "$out" >&2
    rm -f "$out"
    return "$status"
}

jobs="${WENDRAKE_JOBS:-$(nproc)}"
echo "Building into build/ (a few minutes the first time)..."
quietly cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWENDRAKE_TESTS=OFF -DWENDRAKE_BENCH=OFF
# Ninja without its progress lines: what the compiler says (errors, warnings) still shows.
cmake --build build -j"$jobs" -- --quiet | { grep -vx 'ninja: no work to do\.' || true; }

bin="$PWD/build/bin"
tools/make_installation.sh "$bin"

# run.sh's own files (the virtual display's number) live in a private folder of this run.
own="$(mktemp -d)"
window_manager=""
virtual_display=""
viewer=""
cleanup() {
    # The viewer closes while its display still exists, then the display goes.
    if [[ -n "$viewer" ]]; then
        kill "$viewer" 2>/dev/null || true
        wait "$viewer" 2>/dev/null || true
    fi
    if [[ -n "$virtual_display" ]]; then
        kill "$window_manager" 2>/dev/null || true
        wait "$window_manager" 2>/dev/null || true
        kill "$virtual_display" 2>/dev/null || true
        wait "$virtual_display" 2>/dev/null || true
    fi
    rm -rf "$own"
}
trap cleanup EXIT

display_prefix=""
if [[ -z "${DISPLAY:-}" ]] || ! xdpyinfo >/dev/null 2>&1; then
    # In a session of its own, so that Ctrl-C reaches the programs (which save) and not the display.
    setsid Xvfb -displayfd 1 -screen 0 1600x1000x24 -nolisten tcp >"$own/display" 2>/dev/null &
    virtual_display=$!
    for _ in $(seq 100); do
        [[ -s "$own/display" ]] && break
        sleep 0.1
    done
    [[ -s "$own/display" ]] || { echo "The virtual display (Xvfb) did not start." >&2; exit 1; }
    DISPLAY=":$(head -n1 "$own/display")"
    export DISPLAY
    display_prefix="DISPLAY=$DISPLAY "
    echo "No display found: the programs run on a virtual display (Xvfb) at $DISPLAY."
    setsid openbox >/dev/null 2>&1 &
    window_manager=$!
fi

# The timer reports its failures on its standard error: keep them in a log of the user's own.
log_folder="${XDG_STATE_HOME:-$HOME/.local/state}/Ostra/Wendrake"
log="$log_folder/Wendrake.log"
mkdir -p "$log_folder"
(umask 077 && : >>"$log")
chmod 0600 "$log"
echo "--- $(date '+%Y-%m-%d %H:%M:%S') run.sh starts Wendrake $* on $DISPLAY" >>"$log"
lines_before="$(wc -l <"$log")"
nohup "$bin/Wendrake" "$@" </dev/null >>"$log" 2>&1 &
timer=$!
# A start that fails (no private runtime folder, no settings, a lock it cannot take) ends at once;
# so does a start that hands its words to a timer already running on this display.
for _ in $(seq 20); do
    kill -0 "$timer" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$timer" 2>/dev/null; then
    echo "Wendrake is running (pid $timer); its messages go to $log."
else
    status=0
    wait "$timer" || status=$?
    if ((status != 0)); then
        echo "Wendrake ended at its start (status $status). Its messages, from $log:" >&2
        tail -n +"$((lines_before + 1))" "$log" >&2
        exit 1
    fi
    echo "Wendrake was already running on $DISPLAY; its messages go to $log."
fi
echo "To end it: $display_prefix$bin/Wendrake q"
if [[ -x "$bin/WendrakeView" ]]; then
    "$bin/WendrakeView" &
    viewer=$!
fi
if [[ -n "$virtual_display" ]]; then
    echo "Press Ctrl-C to end the programs and the virtual display."
    quit_timer() {
        if kill -0 "$timer" 2>/dev/null; then
            "$bin/Wendrake" q >/dev/null 2>&1 || true
        fi
    }
    trap quit_timer INT TERM
    # Ends when the timer does (Ctrl-C, or the command above); the viewer and the display follow.
    while kill -0 "$timer" 2>/dev/null; do
        wait "$timer" || true
    done
elif [[ -n "$viewer" ]]; then
    wait "$viewer" || true
    viewer=""
fi
