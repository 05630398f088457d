# Sourced by the timer's bench scripts after bench/virtual_display.sh: 30 other windows and a
# monitored window (acad.exe, titled with a real drawing's path) in front, then the real timer
# alone in its folder with a default installation in a private home. Needs bin; sets timer (its
# pid) and cad_window (the monitored window's id).

# The windows read commands on their standard input and close at its end: one pipe, never
# written, held open here, keeps them all.
mkfifo "$work/hold"
exec 4<>"$work/hold"
for i in $(seq 30); do
    "$bin/wd_window" "Window $i" <"$work/hold" >/dev/null &
    pids+=($!)
done

# The monitored window with a drawing that exists.
mkdir -p "$work/cad" "$work/drawings"
cp "$bin/wd_window" "$work/cad/acad.exe"
drawing="$work/drawings/Plan-1.dwg"
printf 'AC1032 drawing' >"$drawing"
"$work/cad/acad.exe" --class AcadFrame "$drawing - acad" <"$work/hold" >"$work/cad/out" &
pids+=($!)
for _ in $(seq 100); do
    grep -q '^ready' "$work/cad/out" 2>/dev/null && break
    sleep 0.1
done
grep -q '^ready' "$work/cad/out" || { echo "$0: the monitored window did not show" >&2; exit 1; }
cad_window="$(awk '/^ready/ { print $2; exit }' "$work/cad/out")"
activate_window "$cad_window"

# The timer alone in its folder, with a default installation and a private home; a sed script in
# timer_settings changes its settings file first.
mkdir -p "$work/app" "$work/home" "$work/run"
chmod 0700 "$work/run"
cp "$bin/Wendrake" "$work/app/Wendrake"
env HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" \
    "$source_dir/tools/make_installation.sh" "$work/app" >/dev/null
[[ -z "${timer_settings:-}" ]] || sed -i "$timer_settings" "$work/app/Configure/Wendrake.ini"
# Runs the timer of the installation with words $@, in the session the script measures, in place
# of the shell that calls it (run it in the background or in a subshell).
run_timer() {
    exec env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME -u QT_QPA_PLATFORM \
        HOME="$work/home" XDG_RUNTIME_DIR="$work/run" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-bus" \
        "${session_env[@]}" "$work/app/Wendrake" "$@"
}
run_timer </dev/null >"$work/timer.log" 2>&1 &
timer=$!
pids+=($timer)

drawing_in_front() { [[ "$(xdotool getactivewindow getwindowname 2>/dev/null)" == *Plan-1.dwg* ]]; }
timer_windows() { xdotool search --onlyvisible --pid "$timer" 2>/dev/null || true; }
settled() { [[ -z "$(timer_windows)" ]] && drawing_in_front; }
# Closes the timer's windows with Escape, as a user would (a window destroyed from outside would
# leave its text cursor blinking), and goes back to the drawing, up to ten times.
close_timer_windows() {
    for _ in $(seq 10); do
        sleep 1
        for w in $(timer_windows); do
            activate_window "$w"
            xdotool key Escape 2>/dev/null || true
        done
        activate_window "$cad_window"
        sleep 3 # a notice of the first counted second shows by now
        settled && return 0
    done
    return 1
}

# Each mapped file of process $1 (anonymous mappings by their kind), the $2 largest by resident
# size: Rss, Private_Dirty and Shared_Clean + Private_Clean in KiB.
top_mappings() {
    awk '
        /^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6 ? $6 : "[anonymous]"); next }
        $1 == "Rss:" { rss[name] += $2 }
        $1 == "Private_Dirty:" { dirty[name] += $2 }
        $1 == "Shared_Clean:" || $1 == "Private_Clean:" { clean[name] += $2 }
        END {
            for (n in rss) printf "%d %d %d %s\n", rss[n], dirty[n], clean[n], n
        }' /proc/"$1"/smaps | sort -rn | head -n "${2:-25}" |
        awk '{ n = $4; sub(".*/", "", n); printf "  %7d %7d %7d  %s\n", $1, $2, $3, n }'
}
