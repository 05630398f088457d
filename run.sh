#!/usr/bin/env bash
# Installs the Debian packages, builds into build/, creates a default installation when there is
# none and starts the programs. Without a display they run on a virtual one (Xvfb).
set -euo pipefail
cd "$(dirname "$0")"
source tools/install_packages.sh
install_packages

jobs="${WENDRAKE_JOBS:-$(nproc)}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWENDRAKE_TESTS=OFF -DWENDRAKE_BENCH=OFF
cmake --build build -j"$jobs"

bin="$PWD/build/bin"
configure="$bin/Configure"
data="${XDG_DATA_HOME:-$HOME/.local/share}/Ostra/Wendrake"
common="$data/Common"
if [[ ! -f "$configure/Wendrake.ini" ]]; then
    # A privacy code of this installation alone; it is written to the two files and shown nowhere.
    code="$(head -c 64 /dev/urandom | tr -dc 'A-Za-z0-9' | head -c 16)"
    while ((${#code} < 16)); do
        code="$code$(head -c 64 /dev/urandom | tr -dc 'A-Za-z0-9' | head -c $((16 - ${#code})))"
    done
    mkdir -p "$configure" "$common"
    (
        umask 077
        printf '%s\r\n' "[Install]" "CommonFileLocation=$common" "PrivacyCode=$code" "Install_Update=0" \
            "[Purge]" "RetainPercents=1" "Log_AlwaysPurge=1" "Log_PurgePrevious=1" "ComparePath=1" \
            "[Timers]" "Latency=9" "IdleTimer=300" "ActivityTimer=1200" "DaysInRecent=14" "TaskPrompt=1" \
            "TaskRePrompt=1" "TaskPromptOnSessionStart=1" "ActivityPrompt=1" "ActivityUseDefault=1" \
            "ActivityDefault=Dismissed" "ProhibitActivityIncrementing=1" "ExtendedDisplay=1" "AllowDisplayTimer=1" \
            "[FileOperations]" "TriggerUpdate=No" \
            "[Applications]" "acad.exe=1" "freecad.exe=1" "librecad.exe=1" "qcad.exe=1" \
            "[FileExtensions]" "*.dwg=1" "*.dxf=1" "*.fcstd=1" >"$configure/Wendrake.ini"
        printf '%s\r\n' "[Install]" "LogProgramLocation=$bin" "CommonFileLocation=$common" "PrivacyCode=$code" \
            >"$configure/SetUp.ini"
    )
    echo "Created a default installation: $configure (common folder $common)"
fi

virtual_display=""
if [[ -z "${DISPLAY:-}" ]] || ! xdpyinfo >/dev/null 2>&1; then
    # In a session of its own, so that Ctrl-C reaches the programs (which save) and not the display.
    setsid Xvfb -displayfd 1 -screen 0 1600x1000x24 -nolisten tcp >"$data/xvfb-display" 2>/dev/null &
    virtual_display=$!
    for _ in $(seq 100); do
        [[ -s "$data/xvfb-display" ]] && break
        sleep 0.1
    done
    export DISPLAY=":$(head -n1 "$data/xvfb-display")"
    echo "No display found: the programs run on a virtual display (Xvfb) at $DISPLAY."
    setsid openbox >/dev/null 2>&1 &
    window_manager=$!
    trap 'kill "$window_manager" "$virtual_display" 2>/dev/null || true' EXIT
fi

nohup "$bin/Wendrake" "$@" >/dev/null 2>&1 &
timer=$!
echo "Wendrake is running (pid $timer). To end it: $bin/Wendrake q"
viewer=""
if [[ -x "$bin/WendrakeView" ]]; then
    "$bin/WendrakeView" &
    viewer=$!
fi
if [[ -n "$virtual_display" ]]; then
    echo "Press Ctrl-C to end the programs and the virtual display."
    stop() {
        if kill -0 "$timer" 2>/dev/null; then
            "$bin/Wendrake" q >/dev/null 2>&1 || true
        fi
        if [[ -n "$viewer" ]]; then
            kill "$viewer" 2>/dev/null || true
        fi
    }
    trap stop INT TERM
    wait "$timer" || true
    stop
    wait "$timer" 2>/dev/null || true
elif [[ -n "$viewer" ]]; then
    wait "$viewer" || true
fi
