# Sourced by the bench scripts: a private work folder, the processes started (ended in reverse at
# exit, then the folders removed), and a display on which the programs run: an Xvfb with openbox
# (compositor=openbox, the default), or a headless sway, GNOME Shell or KWin with Xwayland
# (compositor=sway, gnome, kwin; the last two need the build's bin folder in bin).
# Sets work, pids and DISPLAY; for the Wayland desktops also session_env (the variables a program
# of that session sees: session type, desktop, Wayland display, session bus), for sway SWAYSOCK.

work="$(mktemp -d)"
pids=()
runtime=""
desktop_pid="" desktop_in=""
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[$i]}" 2>/dev/null || true
        wait "${pids[$i]}" 2>/dev/null || true
    done
    if [[ -n "$desktop_pid" ]]; then
        exec {desktop_in}>&- # the end of its input: it stops the desktop and removes its session
        wait "$desktop_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
    [[ -z "$runtime" ]] || rm -rf "$runtime"
}
trap cleanup EXIT
session_env=()

start_openbox() {
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    pids+=($!)
    for _ in $(seq 100); do
        [[ -s "$work/display" ]] && break
        sleep 0.1
    done
    [[ -s "$work/display" ]] || { echo "$0: Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$(head -n1 "$work/display")"
    openbox >/dev/null 2>&1 &
    pids+=($!)
}

# sway refuses to run as root: then it runs as nobody (or BENCH_UID), with a runtime folder of its
# own, and lets this user's X clients in.
start_sway() {
    command -v sway >/dev/null || { echo "$0: sway is not installed" >&2; exit 2; }
    local as=()
    runtime="$(mktemp -d)"
    if ((EUID == 0)); then
        local uid="${BENCH_UID:-65534}"
        chown "$uid" "$runtime"
        as=(setpriv --reuid="$uid" --regid="$(id -g "$uid" 2>/dev/null || echo "$uid")" --clear-groups)
    fi
    chmod 0700 "$runtime"
    cat >"$runtime/config" <<'EOF'
xwayland force
output HEADLESS-1 resolution 1600x1000
exec sh -c 'printf "%s\n%s\n%s\n" "$DISPLAY" "$WAYLAND_DISPLAY" "$SWAYSOCK" >"$XDG_RUNTIME_DIR/session.tmp" && mv "$XDG_RUNTIME_DIR/session.tmp" "$XDG_RUNTIME_DIR/session"'
EOF
    chmod 0644 "$runtime/config"
    env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
        WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 "${as[@]}" sway -c "$runtime/config" \
        >"$work/sway.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        [[ -s "$runtime/session" ]] && break
        sleep 0.1
    done
    [[ -s "$runtime/session" ]] || { echo "$0: sway did not start:" >&2; cat "$work/sway.log" >&2; exit 1; }
    { read -r DISPLAY; read -r WAYLAND_DISPLAY; read -r SWAYSOCK; } <"$runtime/session"
    export DISPLAY SWAYSOCK
    WAYLAND_DISPLAY="$runtime/$WAYLAND_DISPLAY" # for the programs measured only
    for _ in $(seq 100); do
        env -i PATH="$PATH" DISPLAY="$DISPLAY" "${as[@]}" xhost +"si:localuser:$(id -un)" >/dev/null 2>&1 && break
        sleep 0.1
    done
    xdpyinfo >/dev/null 2>&1 || { echo "$0: Xwayland did not let this user in" >&2; exit 1; }
    session_env=(XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=sway WAYLAND_DISPLAY="$WAYLAND_DISPLAY"
                 SWAYSOCK="$SWAYSOCK")
}

# GNOME Shell (with the project's extension installed first) or KWin, headless with Xwayland, each
# in a session of its own, started by compositor_session as the desktop tests start them. It
# keeps the desktop until its standard input ends.
start_wayland_desktop() {
    local session="${bin:?}/compositor_session" line ready=""
    [[ -x "$session" ]] || { echo "$0: $session is not built" >&2; exit 2; }
    coproc desktop { exec "$session" "$compositor" 2>"$work/desktop.log"; }
    desktop_pid=$desktop_PID
    desktop_in=${desktop[1]}
    while read -r -t 300 line <&"${desktop[0]}"; do
        [[ "$line" == ready ]] && { ready=1; break; }
        case "$line" in
        DISPLAY=* | XAUTHORITY=*) export "${line?}" ;;
        *) session_env+=("$line") ;;
        esac
    done
    [[ -n "$ready" ]] || { echo "$0: $compositor did not start:" >&2; cat "$work/desktop.log" >&2; exit 1; }
}

# Brings X window $1 to the front as the user would.
activate_window() {
    if [[ "${compositor:-openbox}" == sway ]]; then
        swaymsg "[id=$(($1))] focus" >/dev/null 2>&1 || true
    else
        xdotool windowactivate --sync "$1" 2>/dev/null || true
    fi
}

# A default installation of the viewer $1 in $work/app with a private home ($work/home, runtime
# folder $work/run); sets code to its privacy code.
install_viewer() {
    mkdir -p "$work/app" "$work/home" "$work/run"
    chmod 0700 "$work/run"
    cp "$1" "$work/app/WendrakeView"
    env HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" \
        "$source_dir/tools/make_installation.sh" "$work/app" >/dev/null
    code="$(sed -n 's/^PrivacyCode=//p' "$work/app/Configure/SetUp.ini" | tr -d '\r')"
}

case "${compositor:-openbox}" in
openbox) start_openbox ;;
sway) start_sway ;;
gnome | kwin) start_wayland_desktop ;;
*) echo "$0: unknown compositor ${compositor} (openbox, sway, gnome or kwin)" >&2; exit 2 ;;
esac
