#!/usr/bin/env bash
# A group install into /usr/local in the README's order (the installation first, from the sources),
# then a package of the programs for /usr: staged, unpacked and its post-install step run. The
# machine's one log-on entry starts the package's timer and says it took the entry over; removing
# the package gives the entry back to /usr/local's installation, and its uninstall removes the
# entry and the folders its install created. Runs as root in a mount namespace of its own, with
# /usr and /etc overlaid by throw-away folders.
set -euo pipefail
build="$(cd "$1" && pwd)"
src="$(cd "$(dirname "$0")/../.." && pwd)"
if [[ -z "${WENDRAKE_TEST_NAMESPACE:-}" ]]; then
    ((EUID == 0)) || { echo "SKIP: needs root"; exit 77; }
    unshare -m true 2>/dev/null || { echo "SKIP: no mount namespace"; exit 77; }
    exec unshare -m env WENDRAKE_TEST_NAMESPACE=1 "$0" "$@"
fi
group=users
getent group "$group" >/dev/null && getent passwd nobody >/dev/null || { echo "SKIP: no group $group or user nobody"; exit 77; }
umask 022
source "$(dirname "$0")/test_lib.sh"
mount --make-rprivate /
for top in usr etc; do
    mkdir -p "$tmp/$top.upper" "$tmp/$top.work"
    mount -t overlay overlay -o "lowerdir=/$top,upperdir=$tmp/$top.upper,workdir=$tmp/$top.work" "/$top"
done
# The machine's own installs, if any, are out of the test's sight (removed in the overlays only).
entry=/etc/xdg/autostart/wendrake.desktop
rm -rf /usr/lib/wendrake /usr/local/lib/wendrake "$entry"
mkdir -p "$tmp/root"
as_root=(env -i PATH="$PATH" HOME="$tmp/root")
key() { sed -n "s/^$2=//p" "$1" | tr -d '\r'; }
starts() {
    [[ -f "$entry" ]] || { fail "$3: no log-on entry"; return; }
    desktop-file-validate "$entry" || fail "$3: desktop-file-validate"
    expect_eq "$(key "$entry" X-Wendrake-Installation)" "$1" "$3: the installation the entry starts"
    expect_eq "$(key "$entry" Exec)" "\"$1/Wendrake\"" "$3: Exec"
    expect_eq "$(key "$entry" X-Wendrake-Earlier)" "$2" "$3: the installations it replaced"
}
local_folders_before="$(ls /usr/local /usr/local/share)"

# The README's group install: the shared installation from the sources, then the install.
"${as_root[@]}" "$src/tools/make_installation.sh" /usr/local/lib/wendrake --common "$tmp/srv/wendrake" \
    --group "$group" >"$tmp/make.log" 2>&1 || { cat "$tmp/make.log" >&2; fail "make_installation.sh for /usr/local"; }
expect_eq "$(key /usr/local/lib/wendrake/Configure/SetUp.ini WebSite)" \
    "file:///usr/local/share/doc/wendrake/README.md" "the web page of the /usr/local installation"
"${as_root[@]}" cmake --install "$build" --prefix /usr/local --component Wendrake >"$tmp/install.log" 2>&1 ||
    { cat "$tmp/install.log" >&2; fail "cmake --install into /usr/local"; }
[[ -f /usr/local/share/doc/wendrake/README.md ]] || fail "the web page is not installed"
starts /usr/local/lib/wendrake "" "the /usr/local install"
# FreeCAD's add-on as a package FreeCAD finds for every user: on Python's path, as freecad.wendrake.
site="/usr/local/lib/python$(python3 -c "import sys; print('%d.%d' % sys.version_info[:2])")/dist-packages"
[[ -f "$site/freecad/wendrake/init_gui.py" ]] || fail "FreeCAD's add-on is not in $site"
[[ -e "$site/freecad/__init__.py" ]] && fail "the install took the freecad package's own __init__.py"
if [[ -x /usr/bin/freecadcmd ]]; then
    echo "import freecad, pkgutil; print('packages:', sorted(m.name for m in pkgutil.iter_modules(freecad.__path__)))" \
        >"$tmp/packages.py"
    "${as_root[@]}" /usr/bin/freecadcmd "$tmp/packages.py" 2>&1 | grep -q "^packages: .*'wendrake'" ||
        fail "FreeCAD does not find its add-on freecad.wendrake"
fi
# The GNOME Shell extension is on for every user: a dconf default the user profile reads.
dconf_default=/etc/dconf/db/local.d/50-wendrake
[[ -f /usr/local/share/gnome-shell/extensions/wendrake@ostra.org/metadata.json ]] || fail "no GNOME Shell extension"
grep -qxF "enabled-extensions=['wendrake@ostra.org']" "$dconf_default" 2>/dev/null ||
    fail "the GNOME Shell extension is not on by default"
grep -qx 'system-db:local' /etc/dconf/profile/user || fail "the dconf profile does not read the default"

# The package: staged, with the post-install step to give it; unpacked; its post-install step.
"${as_root[@]}" DESTDIR="$tmp/stage" cmake --install "$build" --prefix /usr --component Wendrake \
    >"$tmp/stage.log" 2>&1 || { cat "$tmp/stage.log" >&2; fail "the staged install"; }
step="$(sed -n 's/^.*target machine.*: \(\/usr\/lib\/wendrake\/make_installation\.sh .*\)$/\1/p' "$tmp/stage.log")"
expect_eq "$step" "/usr/lib/wendrake/make_installation.sh /usr/lib/wendrake --common /var/lib/wendrake --group <group>" \
    "the post-install step the staged install gives"
[[ -e "$tmp/stage/etc" ]] && fail "the staged install put a file in /etc"
[[ -f "$tmp/stage/usr/lib/python3/dist-packages/freecad/wendrake/init_gui.py" ]] ||
    fail "the package lacks FreeCAD's add-on"
cp -a "$tmp/stage/." /
[[ -e "$tmp/stage/usr/share/gnome-shell" ]] && fail "the package holds a GNOME Shell extension of one form"
# The machine the package goes to has GNOME Shell 48 (a stand-in tells the version): the
# post-install step puts the extension's module form in place.
mkdir -p "$tmp/shell48"
printf '#!/bin/sh\necho "GNOME Shell 48.2"\n' >"$tmp/shell48/gnome-shell"
chmod +x "$tmp/shell48/gnome-shell"
"${as_root[@]}" PATH="$tmp/shell48:$PATH" /usr/lib/wendrake/make_installation.sh /usr/lib/wendrake \
    --common "$tmp/var/lib/wendrake" --group "$group" >"$tmp/post.log" 2>&1 ||
    { cat "$tmp/post.log" >&2; fail "the post-install step"; }
for file in metadata.json extension.js; do
    cmp -s /usr/lib/wendrake/gnome-shell/45/wendrake@ostra.org/$file /usr/share/gnome-shell/extensions/wendrake@ostra.org/$file ||
        fail "the post-install step on GNOME Shell 48 did not put the module form's $file in place"
done
grep -qF "started the timer of /usr/local/lib/wendrake; it now starts this one's (/usr/lib/wendrake)" "$tmp/post.log" ||
    { cat "$tmp/post.log" >&2; fail "the post-install step does not say it took the entry over"; }
starts /usr/lib/wendrake "/usr/local/lib/wendrake;" "the package"
expect_eq "$(key /usr/lib/wendrake/Configure/SetUp.ini WebSite)" \
    "file:///usr/share/doc/wendrake/README.md" "the web page of the package's installation"
# The step again, at an upgrade: nothing changes.
"${as_root[@]}" /usr/lib/wendrake/make_installation.sh /usr/lib/wendrake --common "$tmp/var/lib/wendrake" \
    --group "$group" >"$tmp/post.log" 2>&1 || fail "the post-install step at an upgrade"
grep -q "log-on entry" "$tmp/post.log" && fail "an upgrade says it took the entry over"
starts /usr/lib/wendrake "/usr/local/lib/wendrake;" "the package's upgrade"
# Run by a member of the group, who may not write the entry: it is as it should be, so all is well.
setpriv --reuid=nobody --regid="$(id -g nobody)" --groups="$(getent group "$group" | cut -d: -f3)" \
    env -i PATH="$PATH" HOME=/ /usr/lib/wendrake/make_installation.sh /usr/lib/wendrake >"$tmp/post.log" 2>&1 ||
    { cat "$tmp/post.log" >&2; fail "the step run again by a member of the group"; }
starts /usr/lib/wendrake "/usr/local/lib/wendrake;" "the step run again by a member"

# The package removed: its removal step, then its files go.
"${as_root[@]}" /usr/lib/wendrake/autostart.sh release /usr/lib/wendrake >"$tmp/remove.log" 2>&1 ||
    fail "the package's removal step"
grep -qF "starts the timer of /usr/local/lib/wendrake again" "$tmp/remove.log" ||
    { cat "$tmp/remove.log" >&2; fail "the removal step does not say which timer starts now"; }
"${as_root[@]}" /usr/lib/wendrake/gnome_extension.sh off /usr/lib/wendrake >>"$tmp/remove.log" 2>&1 ||
    fail "the package's removal step for the GNOME Shell extension"
[[ -f "$dconf_default" ]] || fail "the package's removal turned off the extension /usr/local still has"
[[ -e /usr/share/gnome-shell/extensions/wendrake@ostra.org ]] && fail "the package's removal left its GNOME Shell extension"
[[ -f /usr/local/share/gnome-shell/extensions/wendrake@ostra.org/metadata.json ]] ||
    fail "the package's removal took /usr/local's GNOME Shell extension"
(cd "$tmp/stage" && find . \( -type f -o -type l \) -print0) | (cd / && xargs -0 rm -f --)
starts /usr/local/lib/wendrake "" "after the package's removal"

"${as_root[@]}" /usr/local/lib/wendrake/uninstall.sh >"$tmp/uninstall.log" 2>&1 ||
    { cat "$tmp/uninstall.log" >&2; fail "the uninstall of /usr/local"; }
[[ -e "$entry" ]] && fail "the log-on entry outlived both installations"
[[ -e "$dconf_default" ]] && fail "the GNOME Shell extension's default outlived both installations"
expect_eq "$(ls /usr/local /usr/local/share)" "$local_folders_before" "the folders of /usr/local after the uninstall"
[[ -e "$site/freecad" ]] && fail "FreeCAD's add-on is left after the uninstall"

((failures == 0)) || exit 1
echo "system test passed"
