# Sourced by the install tests: a private temporary folder $tmp, removed at exit with the programs
# started into pids; failures counted by fail and expect_eq; the sanitizers' options of the test
# run, for the installed programs; the wait for a timer's start, and a timer started and ended.
tmp="$(mktemp -d)"
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
expect_eq() { [[ "$1" == "$2" ]] || fail "$3: got '$1', want '$2'"; }
sanitizer_env=()
for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    [[ -n "${!name:-}" ]] && sanitizer_env+=("$name=${!name}")
done

# True once timer process $1, started with +e, has written "Timers set" into its log $2; false
# when it ends first or takes more than 30 seconds.
timer_started() {
    local _
    for _ in $(seq 300); do
        grep -qs "Timers set" "$2" && return 0
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    grep -qs "Timers set" "$2"
}

# Timer program $2 of an installed copy starts for the user with home $1 as a session starts it,
# and ends with its "q" (exit status 0); $3 says which timer it is.
timer_starts_and_ends() {
    local home="$1" program="$2" what="$3" run="$tmp/run" timer status=0
    mkdir -p -m 0700 "$run"
    local timer_env=(env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$run" "${sanitizer_env[@]}"
        DBUS_SYSTEM_BUS_ADDRESS="unix:path=$run/no-bus" DBUS_SESSION_BUS_ADDRESS="unix:path=$run/no-bus")
    "${timer_env[@]}" "$program" +e </dev/null >"$tmp/timer.log" 2>&1 &
    timer=$!
    pids+=("$timer")
    timer_started "$timer" "$home/.local/share/Ostra/Wendrake/WendrakeError.log" ||
        { cat "$tmp/timer.log" >&2; fail "$what did not start"; }
    "${timer_env[@]}" "$program" q >/dev/null 2>&1 || fail "$what: q"
    wait "$timer" || status=$?
    expect_eq "$status" 0 "$what: exit status"
}
