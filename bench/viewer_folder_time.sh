#!/usr/bin/env bash
# How long the viewer takes to list a large folder. Starts the real viewer (each given build in
# turn, each several times) with a default installation in a private home on its own Xvfb with
# openbox, types a folder of timed drawings into the path box and times from the Enter key to the
# last work of the viewer's main thread before it rests (the listing, the load of every store, the
# sort, the first rows' cells and the status line; the thumbnail workers run on other threads).
#
#   bench/viewer_folder_time.sh [drawings] [runs] <WendrakeView>...   (defaults: 10000, 3)
set -euo pipefail

source_dir="$(cd "$(dirname "$0")/.." && pwd)"
drawings=10000
runs=3
[[ $# -gt 0 && "$1" =~ ^[0-9]+$ ]] && { drawings="$1"; shift; }
[[ $# -gt 0 && "$1" =~ ^[0-9]+$ ]] && { runs="$1"; shift; }
viewers=("$@")
((${#viewers[@]} > 0)) || viewers=("$source_dir/build/bin/WendrakeView")
maker="$(dirname "${viewers[0]}")/make_timed_folder"
for p in "${viewers[@]}" "$maker"; do
    [[ -x "$p" ]] || { echo "$0: $p is not built" >&2; exit 2; }
done

source "$source_dir/bench/virtual_display.sh"

install_viewer "${viewers[0]}"
"$maker" "$work/large" "$drawings" "$code"
cat "$work/large/.wendrake/"* >/dev/null # in the page cache, as after any earlier look

# Ticks the process's main thread has run.
main_ticks() { sed 's/.*) //' /proc/"$1"/task/"$1"/stat | awk '{ print $12 + $13 }'; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Until the main thread has not run for 0.5 s; then the milliseconds from $2 to its last work.
rest_after() {
    local viewer="$1" since="$2" before after last quiet=0
    before="$(main_ticks "$viewer")"
    last="$(now_ms)"
    for _ in $(seq 6000); do
        sleep 0.01
        after="$(main_ticks "$viewer")"
        if ((after != before)); then
            last="$(now_ms)"
            quiet=0
        elif (($(now_ms) - last >= 500)); then
            echo $((last - since))
            return 0
        fi
        before="$after"
    done
    echo "$0: the viewer did not come to rest" >&2
    exit 1
}

one_run() {
    cp "$1" "$work/app/WendrakeView"
    rm -rf "$work/home/.local/share/Ostra"
    env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME -u QT_QPA_PLATFORM \
        HOME="$work/home" XDG_RUNTIME_DIR="$work/run" "$work/app/WendrakeView" </dev/null >"$work/viewer.log" 2>&1 &
    local viewer=$! window=""
    pids+=($viewer)
    for _ in $(seq 150); do
        window="$(xdotool search --name '^Wendrake Viewer$' 2>/dev/null | head -n1)" && [[ -n "$window" ]] && break
        sleep 0.1
    done
    [[ -n "$window" ]] || { echo "$0: the viewer's window did not show" >&2; cat "$work/viewer.log" >&2; exit 1; }
    sleep 2
    rest_after "$viewer" "$(now_ms)" >/dev/null
    activate_window "$window"
    xdotool mousemove --window "$window" 270 31 click 1
    sleep 0.3
    xdotool key ctrl+a type --delay 5 "$work/large"
    local start
    start="$(now_ms)"
    xdotool key Return
    local ms
    ms="$(rest_after "$viewer" "$start")"
    kill "$viewer" 2>/dev/null || true
    wait "$viewer" 2>/dev/null || true
    echo "$ms"
}

for ((r = 1; r <= runs; r++)); do
    for v in "${viewers[@]}"; do
        echo "$v run $r: $(one_run "$v") ms from Enter to rest, $drawings drawings"
    done
done
