#!/usr/bin/env bash
# Two installs in one home, side by side: one timer starts at log-on, the one installed last that
# is still installed. The log-on entry names it; the install that takes the entry over says so;
# uninstalling it gives the entry back to the other, whose timer then starts from it. An uninstall
# removes the folders its install created once they are empty.
set -euo pipefail
build="$(cd "$1" && pwd)"
source "$(dirname "$0")/test_lib.sh"

home="$tmp/home"
mkdir -p "$home"
entry="$home/.config/autostart/wendrake.desktop"
first="$home/.local"
second="$home/opt/w2"
as_user=(env -i PATH="$PATH" HOME="$home")
install_into() {
    "${as_user[@]}" cmake --install "$build" --prefix "$1" --component Wendrake >"$tmp/install.log" 2>&1 ||
        { cat "$tmp/install.log" >&2; fail "cmake --install into $1"; }
}
key() { sed -n "s/^$2=//p" "$1"; }
# Each step: install or uninstall, what it says of the entry (nothing when empty), the prefix whose
# timer the entry then starts (none: no entry) and the installations it replaced.
step() {
    local action="$1" prefix="$2" says="$3" then="$4" earlier="$5" what="$1 of $2"
    if [[ "$action" == install ]]; then
        install_into "$prefix"
    else
        "${as_user[@]}" "$prefix/lib/wendrake/uninstall.sh" >"$tmp/install.log" 2>&1 ||
            { cat "$tmp/install.log" >&2; fail "the uninstall of $prefix"; }
    fi
    if [[ -z "$says" ]]; then
        grep -q "log-on entry" "$tmp/install.log" && fail "$what says something of the log-on entry"
    else
        grep -qF "$says" "$tmp/install.log" || { cat "$tmp/install.log" >&2; fail "$what does not say: $says"; }
    fi
    if [[ -z "$then" ]]; then
        [[ ! -e "$entry" ]] || fail "$what: the log-on entry is left"
        return
    fi
    [[ -f "$entry" ]] || { fail "$what: no log-on entry"; return; }
    desktop-file-validate "$entry" || fail "$what: desktop-file-validate"
    expect_eq "$(key "$entry" X-Wendrake-Installation)" "$then/lib/wendrake" "$what: the installation the entry starts"
    expect_eq "$(key "$entry" Exec)" "\"$then/lib/wendrake/Wendrake\"" "$what: Exec"
    expect_eq "$(key "$entry" X-Wendrake-Earlier)" "$earlier" "$what: the installations it replaced"
    expect_eq "$(grep -v '^X-Wendrake-Earlier=' "$entry")" "$(cat "$then/lib/wendrake/autostart.desktop")" \
        "$what: the installation's own entry"
}

step install "$first" "" "$first" ""
step install "$second" "started the timer of $first/lib/wendrake; it now starts this one's ($second/lib/wendrake)" \
    "$second" "$first/lib/wendrake;"
step install "$second" "" "$second" "$first/lib/wendrake;" # a reinstall
step uninstall "$second" "starts the timer of $first/lib/wendrake again" "$first" ""
# What the second install created is gone but its installation; the first's folders stay.
for folder in bin share lib/wendrake/Help; do
    [[ -e "$second/$folder" ]] && fail "the uninstall left $second/$folder"
done
[[ -f "$second/lib/wendrake/Configure/Wendrake.ini" ]] || fail "the uninstall removed the second installation"
for folder in bin share/applications share/doc/wendrake share/icons/hicolor/scalable/apps; do
    [[ -d "$first/$folder" ]] || fail "the second's uninstall removed the first's $folder"
done

# The timer the entry starts, as the session starts it.
program="$(key "$entry" Exec)"
program="${program#\"}"
timer_starts_and_ends "$home" "${program%\"}" "the timer of the log-on entry"

# Uninstalled in the order they were installed: the entry stays the second's until it goes too.
step install "$second" "started the timer of $first/lib/wendrake" "$second" "$first/lib/wendrake;"
step uninstall "$first" "" "$second" ""
step uninstall "$second" "" "" ""
for prefix in "$first" "$second"; do
    for folder in bin share/applications share/doc share/icons; do
        [[ -e "$prefix/$folder" ]] && fail "the uninstall left $prefix/$folder"
    done
done

((failures == 0)) || exit 1
echo "side by side test passed"
