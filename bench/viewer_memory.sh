#!/usr/bin/env bash
# The viewer's memory over a large folder. Starts the real viewer with a default installation in a
# private home on its own Xvfb with openbox, types a folder of 3,000 timed drawings (each with a
# header preview, so the thumbnail pane fills) into the path box, waits until the viewer is idle,
# then types a folder of four. Prints the resident size fresh, after the large folder (with the
# peak) and after the small one; fails when the last is 150 MiB or more.
#
# Measure a build without sanitizers: their shadow memory and quarantine make a resident size
# meaningless, so this is no ctest case.
#
#   bench/viewer_memory.sh [build-folder] [drawings]     (defaults: build, 3000)
set -euo pipefail

source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$source_dir/build}" && pwd)"
drawings="${2:-3000}"
limit_mib=150
bin="$build/bin"
for p in WendrakeView make_timed_folder; do
    [[ -x "$bin/$p" ]] || { echo "$0: $bin/$p is not built" >&2; exit 2; }
done

source "$source_dir/bench/virtual_display.sh"

# A default installation in a private home, and the two folders with its privacy code.
install_viewer "$bin/WendrakeView"
"$bin/make_timed_folder" "$work/large" "$drawings" "$code"
"$bin/make_timed_folder" "$work/small" 4 "$code"

env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME -u QT_QPA_PLATFORM \
    HOME="$work/home" XDG_RUNTIME_DIR="$work/run" "$work/app/WendrakeView" </dev/null >"$work/viewer.log" 2>&1 &
viewer=$!
pids+=($viewer)
window=""
for _ in $(seq 150); do
    window="$(xdotool search --name '^Wendrake Viewer$' 2>/dev/null | head -n1)" && [[ -n "$window" ]] && break
    sleep 0.1
done
[[ -n "$window" ]] || { echo "$0: the viewer's window did not show" >&2; cat "$work/viewer.log" >&2; exit 1; }

kib() { awk -v k="$1" '$1 == k ":" { print $2 }' /proc/"$viewer"/status; }
cpu_ticks() { sed 's/.*) //' /proc/"$viewer"/stat | awk '{ print $12 + $13 }'; }
# Until the viewer has used no CPU for two seconds (its thumbnail workers are done), at most 3 min.
wait_idle() {
    local before after quiet=0
    before="$(cpu_ticks)"
    for _ in $(seq 180); do
        sleep 1
        kill -0 "$viewer" 2>/dev/null || { echo "$0: the viewer ended" >&2; cat "$work/viewer.log" >&2; exit 1; }
        after="$(cpu_ticks)"
        if ((after - before <= 1)); then
            ((++quiet >= 2)) && return 0
        else
            quiet=0
        fi
        before="$after"
    done
    echo "$0: the viewer did not come to rest" >&2
    exit 1
}
# The path box at the top of the folder tree: the folder typed, then Enter.
open_folder() {
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    xdotool mousemove --window "$window" 270 31 click 1
    sleep 0.3
    xdotool key ctrl+a type --delay 5 "$1"
    xdotool key Return
    sleep 1
    wait_idle
}

wait_idle
fresh="$(kib VmRSS)"
open_folder "$work/large"
large="$(kib VmRSS)"
peak="$(kib VmHWM)"
open_folder "$work/small"
small="$(kib VmRSS)"

# The listing really moved: the viewer keeps the small folder's first file as the list's selection.
xdotool windowactivate --sync "$window" key alt+F4 2>/dev/null || true
# Ended once it is gone or a zombie (this script reaps it only at its end).
running() {
    local state
    state="$(sed 's/.*) //' /proc/"$viewer"/stat 2>/dev/null)" || return 1
    [[ "$state" != Z* ]]
}
for _ in $(seq 600); do
    running || break
    sleep 0.1
done
running && { echo "$0: the viewer did not close" >&2; exit 1; }
grep -qF "selected|$work/small/Part 0.dwg" "$work/home/.local/share/Ostra/Wendrake/ListView.dat" 2>/dev/null ||
    { echo "$0: the viewer did not list the small folder" >&2; exit 1; }

awk -v fresh="$fresh" -v large="$large" -v peak="$peak" -v small="$small" -v n="$drawings" -v limit="$limit_mib" \
    'BEGIN {
        printf "viewer resident, MiB: fresh %.0f; %d drawings listed %.0f (peak %.0f); four drawings %.0f\n",
            fresh / 1024, n, large / 1024, peak / 1024, small / 1024
        if (small / 1024 >= limit) {
            printf "FAIL: %.0f MiB after moving to a folder of four (limit %d MiB)\n", small / 1024, limit
            exit 1
        }
        printf "within %d MiB after moving to a folder of four\n", limit
    }'
