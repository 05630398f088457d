#!/usr/bin/env bash
# How long the viewer takes to list a large folder. Starts the real viewer (each given build in
# turn, each several times) with a default installation in a private home on its own Xvfb with
# openbox, types a folder of timed drawings into the path box and prints, from the Enter key: when
# the window first answers again (its main thread idle for 0.15 s: the listing, the load of every
# store, the sort, the first rows' cells and the status line are done), the main thread's CPU time
# until it rests for 0.5 s (with the thumbnails that arrive meanwhile) and when it rests.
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
# Until the main thread has not run for 0.5 s; then "<answers> <cpu> <rests>" in milliseconds from
# $2: its first pause of 0.15 s, the CPU it used, its last work.
rest_after() {
    local viewer="$1" since="$2" before after last first="" start_ticks
    before="$(main_ticks "$viewer")"
    start_ticks="$before"
    last="$(now_ms)"
    for _ in $(seq 6000); do
        sleep 0.01
        after="$(main_ticks "$viewer")"
        if ((after != before)); then
            last="$(now_ms)"
        elif [[ -z "$first" ]] && (($(now_ms) - last >= 150)); then
            first=$((last - since))
        elif (($(now_ms) - last >= 500)); then
            echo "${first:-0} $(((after - start_ticks) * 1000 / $(getconf CLK_TCK))) $((last - since))"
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
    local answers cpu rests
    read -r answers cpu rests < <(rest_after "$viewer" "$start")
    kill "$viewer" 2>/dev/null || true
    wait "$viewer" 2>/dev/null || true
    echo "answers after $answers ms, main thread CPU $cpu ms, rests after $rests ms"
}

for ((r = 1; r <= runs; r++)); do
    for v in "${viewers[@]}"; do
        echo "$v run $r ($drawings drawings): $(one_run "$v")"
    done
done
