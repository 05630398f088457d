#!/usr/bin/env bash
# What the running timer costs beside what its design needs. Starts the real timer with a default
# installation in a private home on its own display (Xvfb with openbox, or a headless sway, GNOME
# Shell or KWin whose X11 windows run on Xwayland, the timer seeing that session), 30 other
# windows and a monitored window (acad.exe, titled with a real drawing's path) in front, and at
# the same time the paced minimum (paced_minimum: the design's requests at the design's pace).
# Prints both programs' CPU time per second of wall time, their wake-ups per second, the ratio and
# the timer's resident size.
#
#   bench/timer_cost.sh [--compositor openbox|sway|gnome|kwin] [build-folder] [seconds]
#                                                    (defaults: openbox, build, 30)
# sway refuses root: run as root, it runs as nobody (BENCH_UID=<uid> chooses another account).
# GNOME Shell and KWin are started by the build's compositor_session (the desktop tests' own
# start), GNOME Shell after the build's install put the extension in its session.
set -euo pipefail

compositor=openbox
if [[ "${1:-}" == --compositor ]]; then
    compositor="${2:?$0: --compositor needs openbox, sway, gnome or kwin}"
    shift 2
fi
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$source_dir/build}" && pwd)"
seconds="${2:-30}"
bin="$build/bin"
((seconds >= 20)) || { echo "$0: measure at least 20 seconds" >&2; exit 2; }
for p in Wendrake wd_window paced_minimum; do
    [[ -x "$bin/$p" ]] || { echo "$0: $bin/$p is not built" >&2; exit 2; }
done

# The display and its window manager.
source "$source_dir/bench/virtual_display.sh"
sleep 1

source "$source_dir/bench/timer_start.sh"
"$bin/paced_minimum" 2>/dev/null &
minimum=$!
pids+=($minimum)
# A default installation asks for a task at start (and where the timer cannot see everything,
# on sway, it says so once); these windows take the focus: the user closes them and goes back to
# the drawing, which is the steady state measured here. Start-up is not measured.
for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^Wendrake - Task Timer$' >/dev/null 2>&1 && break
    sleep 0.1
done
close_timer_windows || { echo "$0: the monitored window is not in front" >&2; exit 1; }
kill -0 "$timer" 2>/dev/null || { echo "$0: the timer ended:" >&2; cat "$work/timer.log" >&2; exit 1; }

# CPU nanoseconds of all threads of a process (the scheduler's own count, finer than the 10 ms
# ticks of utime+stime), its utime+stime in clock ticks, and its voluntary context switches
# (wake-ups).
cpu_ns() {
    local sum=0 f
    for f in /proc/"$1"/task/*/schedstat; do
        read -r run _ <"$f" && sum=$((sum + run))
    done
    echo "$sum"
}
cpu_ticks() { sed 's/.*) //' /proc/"$1"/stat | awk '{ print $12 + $13 }'; }
wakeups() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s }'; }
now_ns() { date +%s%N; }
# Each thread of a process: its id, name, CPU nanoseconds and wake-ups, a line each.
threads() {
    local d run _
    for d in /proc/"$1"/task/*; do
        read -r run _ <"$d/schedstat" || continue
        printf '%s %s %s %s\n' "${d##*/}" "$(tr ' ' _ <"$d/comm")" "$run" \
            "$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$d/status")"
    done
}

t0=$(now_ns)
a0=$(cpu_ns "$timer"); b0=$(cpu_ns "$minimum")
at0=$(cpu_ticks "$timer"); bt0=$(cpu_ticks "$minimum")
aw0=$(wakeups "$timer"); bw0=$(wakeups "$minimum")
threads "$timer" >"$work/threads0"
sleep "$seconds"
a1=$(cpu_ns "$timer"); b1=$(cpu_ns "$minimum")
at1=$(cpu_ticks "$timer"); bt1=$(cpu_ticks "$minimum")
aw1=$(wakeups "$timer"); bw1=$(wakeups "$minimum")
threads "$timer" >"$work/threads1"
t1=$(now_ns)
kill -0 "$timer" 2>/dev/null || { echo "$0: the timer ended during the run" >&2; exit 1; }

hz=$(getconf CLK_TCK)
awk -v wall=$((t1 - t0)) -v a=$((a1 - a0)) -v b=$((b1 - b0)) -v at=$((at1 - at0)) -v bt=$((bt1 - bt0)) \
    -v aw=$((aw1 - aw0)) -v bw=$((bw1 - bw0)) -v hz="$hz" -v compositor="$compositor" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" -v rss="$(awk '/^VmRSS/ { print $2 }' /proc/$timer/status)" \
    'BEGIN {
        s = wall / 1e9
        printf "measured over %.1f s of wall time on %s, 30 other windows, acad.exe in front\n", s, compositor
        printf "%-15s %10s %14s %12s\n", "", "CPU ms/s", "(utime+stime)", "wake-ups/s"
        printf "%-15s %10.3f %14.1f %12.1f\n", "timer", a / 1e6 / s, at * 1000 / hz / s, aw / s
        printf "%-15s %10.3f %14.1f %12.1f\n", "paced minimum", b / 1e6 / s, bt * 1000 / hz / s, bw / s
        printf "ratio timer / minimum: %.2f (target at most 1.2)\n", (b > 0 ? a / b : 0)
        printf "timer resident: %.1f MiB\n", rss / 1024
        printf "load average at the end (other work on the machine): %s\n", load
    }'
# Per thread of the timer (threads alive at both ends): where its time goes.
awk -v s="$(((t1 - t0) / 1000000))" 'NR == FNR { run[$1] = $3; woke[$1] = $4; next }
    $1 in run { printf "  thread %-16s %8.3f ms/s %6.1f wake-ups/s\n", $2, ($3 - run[$1]) / 1e3 / s,
                       ($4 - woke[$1]) * 1000 / s }' "$work/threads0" "$work/threads1"
echo "timer's largest mappings (KiB: resident, private dirty, clean):"
top_mappings "$timer" 12
