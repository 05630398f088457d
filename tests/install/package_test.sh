#!/usr/bin/env bash
# A package's way: a staged install (DESTDIR), its files put in place as a package manager would,
# then make_installation.sh run as root as the post-install step, with a group and a common folder
# the admin names. Another Unix user of that group then runs the installed timer on a display with
# a drawing in front: it reads the settings and counts the drawing's seconds.
set -euo pipefail
build="$(cd "$1" && pwd)"
# Runs as root only: it starts programs as another user.
((EUID == 0)) || { echo "SKIP: needs root"; exit 77; }
group=users
user=nobody
getent group "$group" >/dev/null && getent passwd "$user" >/dev/null || { echo "SKIP: no group $group or user $user"; exit 77; }
for tool in Xvfb openbox setpriv; do
    command -v "$tool" >/dev/null || { echo "FAIL: no $tool" >&2; exit 1; }
done
umask 022
source "$(dirname "$0")/test_lib.sh"
chmod 0755 "$tmp"

# The package: built into a staging folder, unpacked at its prefix, then the post-install step.
prefix="$tmp/usr"
stage="$tmp/stage"
mkdir -p "$tmp/root"
env -i PATH="$PATH" HOME="$tmp/root" DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" \
    --component Wendrake >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log" >&2; exit 1; }
mkdir -p "$prefix"
cp -a "$stage$prefix/." "$prefix/"
dir="$prefix/lib/wendrake"
common="$tmp/var/lib/wendrake"
env -i PATH="$PATH" HOME="$tmp/root" "$dir/make_installation.sh" "$dir" --common "$common" --group "$group" \
    >/dev/null || { fail "the post-install step"; exit 1; }
expect_eq "$(stat -c '%a %U:%G' "$dir/Configure")" "750 root:$group" "Configure"
for file in Wendrake.ini SetUp.ini; do
    expect_eq "$(stat -c '%a %U:%G' "$dir/Configure/$file")" "640 root:$group" "$file"
done
expect_eq "$(stat -c '%a %U:%G' "$common")" "2770 root:$group" "the common folder"
# The admin's choice for this test: no Task window at the session's start (it would take the front).
sed -i 's/^TaskPrompt=1\r$/TaskPrompt=0\r/' "$dir/Configure/Wendrake.ini"
expect_eq "$(stat -c '%a %U:%G' "$dir/Configure/Wendrake.ini")" "640 root:$group" "Wendrake.ini after the admin's change"

# The other user's own folders, and a display with a window manager.
home="$tmp/home"
mkdir -p "$home/run" "$home/drawings" "$home/tools"
chmod 0700 "$home/run"
drawing="$home/drawings/plan.dwg"
echo "a drawing" >"$drawing"
cp "$build/bin/wd_window" "$home/tools/acad.exe"
chown -R "$user" "$home"
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$tmp/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do
    [[ -s "$tmp/display" ]] && break
    sleep 0.1
done
[[ -s "$tmp/display" ]] || { fail "Xvfb did not start"; exit 1; }
display=":$(head -n1 "$tmp/display")"
DISPLAY="$display" openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
sleep 1

as_user=(setpriv --reuid="$user" --regid="$(id -g "$user")" --groups="$(getent group "$group" | cut -d: -f3)"
    env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$home/run" DISPLAY="$display" "${sanitizer_env[@]}"
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$home/run/no-bus" DBUS_SESSION_BUS_ADDRESS="unix:path=$home/run/no-bus")

# The drawing's window, its commands through a pipe.
mkfifo "$tmp/window.in"
"${as_user[@]}" "$home/tools/acad.exe" "AutoCAD 2024 - [$drawing]" <"$tmp/window.in" >"$tmp/window.out" 2>&1 &
pids+=($!)
exec {window}>"$tmp/window.in"
for _ in $(seq 100); do
    grep -qs '^ready' "$tmp/window.out" && break
    sleep 0.1
done
grep -qs '^ready' "$tmp/window.out" || { cat "$tmp/window.out" >&2; fail "the drawing's window did not show"; exit 1; }

"${as_user[@]}" "$prefix/bin/wendrake" +e </dev/null >"$tmp/timer.out" 2>&1 &
timer=$!
pids+=("$timer")
log="$home/.local/share/Ostra/Wendrake/WendrakeError.log"
timer_started "$timer" "$log" || { cat "$tmp/timer.out" "$log" >&2; fail "the user's timer did not start"; exit 1; }
echo front >&"$window"
sleep 6
"${as_user[@]}" "$prefix/bin/wendrake" q >/dev/null 2>&1 || fail "wendrake q"
status=0
wait "$timer" || status=$?
expect_eq "$status" 0 "the timer's exit status"
echo quit >&"$window"

store="$home/drawings/.wendrake/plan.dwg.Wendrake4.dat"
[[ -s "$store" ]] || { cat "$tmp/timer.out" "$log" >&2; fail "the timer counted nothing for the drawing"; }
[[ -s "$store" ]] && expect_eq "$(stat -c %U "$store")" "$user" "owner of the drawing's store"
# What it wrote into the common folder is the group's.
written=0
while IFS= read -r -d '' file; do
    written=$((written + 1))
    expect_eq "$(stat -c %G "$file")" "$group" "group of $file"
done < <(find "$common" -user "$user" -type f -print0)
((written > 0)) || fail "the timer wrote nothing into the common folder"

((failures == 0)) || exit 1
echo "package test passed"
