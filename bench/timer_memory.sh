#!/usr/bin/env bash
# The timer's resident memory at three points of a user's day: settled with a drawing in front
# before any prompt showed, after the Task prompt was shown and closed, and after the Activity
# prompt was shown and closed. Starts the real timer as bench/timer_cost.sh does (Xvfb with
# openbox, 30 other windows, acad.exe in front), with a settings file that shows no prompt at
# start and an idle time of 10 s before the Activity prompt's 10 more; a second start with "t"
# asks for the Task prompt. Prints VmRSS, RssAnon and RssFile and the largest mappings at each.
#
# Measure a build without sanitizers (their shadow memory makes a resident size meaningless).
#
#   bench/timer_memory.sh [build-folder] [mappings shown]      (defaults: build, 25)
set -euo pipefail

source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$source_dir/build}" && pwd)"
shown="${2:-25}"
bin="$build/bin"
for p in Wendrake wd_window; do
    [[ -x "$bin/$p" ]] || { echo "$0: $bin/$p is not built" >&2; exit 2; }
done

compositor=openbox
source "$source_dir/bench/virtual_display.sh"
sleep 1
timer_settings='s/^TaskPromptOnSessionStart=.*/TaskPromptOnSessionStart=0/; s/^IdleTimer=.*/IdleTimer=10/;
s/^ActivityTimer=.*/ActivityTimer=10/'
source "$source_dir/bench/timer_start.sh"

# Input every 2 s keeps the Activity prompt away while the first two points are measured.
busy() {
    local end=$((SECONDS + $1))
    while ((SECONDS < end)); do
        xdotool mousemove_relative -- 1 0 2>/dev/null || true
        sleep 1
        xdotool mousemove_relative -- -1 0 2>/dev/null || true
        sleep 1
    done
}
report() {
    kill -0 "$timer" 2>/dev/null || { echo "$0: the timer ended:" >&2; cat "$work/timer.log" >&2; exit 1; }
    echo "$1:"
    awk '/^(VmRSS|RssAnon|RssFile|RssShmem):/ { printf "  %s %.1f MiB", $1, $2 / 1024 } END { print "" }' \
        /proc/"$timer"/status
    echo "  largest mappings (KiB: resident, private dirty, clean):"
    top_mappings "$timer" "$shown"
}
wait_window() {
    for _ in $(seq 300); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "$0: the $1 window did not show" >&2
    exit 1
}

busy 20
settled || { echo "$0: the drawing is not in front or a timer window shows" >&2; exit 1; }
report "settled, no prompt shown yet"

(run_timer t) </dev/null >"$work/second.log" 2>&1 ||
    { echo "$0: the second start with t failed:" >&2; cat "$work/second.log" >&2; exit 1; }
wait_window 'Wendrake - Task Timer'
sleep 1
close_timer_windows || { echo "$0: the Task prompt did not close" >&2; exit 1; }
busy 15
report "after the Task prompt was shown and closed"

# No input: after 20 s the Activity prompt shows.
wait_window 'Wendrake - Activity Timer'
sleep 1
close_timer_windows || { echo "$0: the Activity prompt did not close" >&2; exit 1; }
busy 15
report "after the Activity prompt was shown and closed"
echo "load average at the end (other work on the machine): $(cut -d' ' -f1-3 /proc/loadavg)"
