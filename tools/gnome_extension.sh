#!/usr/bin/env bash
# Puts the installation's GNOME Shell extension (wendrake@ostra.org, which tells the timer the
# window in front on GNOME under Wayland) where GNOME Shell looks and turns it on, or turns it off
# and removes it. Installed beside the programs; make_installation.sh turns it on, uninstall.sh off.
#
#   gnome_extension.sh on|off <program-folder>
#
# The extension comes in two forms, beside the programs in gnome-shell/<form>/: 43, the script
# form GNOME Shell 43 and 44 load, and 45, the module form of 45 and later. "on" puts in place the
# form for the version `gnome-shell --version` tells (45 when no GNOME Shell is found), so running
# it again after GNOME Shell was upgraded puts the new form in place.
#
# A per-user install (the programs in HOME, the extension in the user's data folder): for that
# user, in org.gnome.shell enabled-extensions through gsettings, the user's other extensions kept.
# A system prefix /usr or /usr/local (the extension in <prefix>/share/gnome-shell/extensions),
# run as root: for every user, as the default of that key in the dconf database "local" (/etc/dconf/db/local.d/, read
# through the profile /etc/dconf/profile/user), compiled by `dconf update`. A user who has set a
# list of their own keeps it; the timer then says how to turn the extension on. GNOME Shell on
# Wayland loads a newly installed extension at the next log-in.
set -euo pipefail

uuid="wendrake@ostra.org"
usage() {
    echo "Usage: $0 on|off <program-folder>" >&2
    exit 2
}
(($# == 2)) && [[ "$1" == on || "$1" == off ]] || usage
action="$1"
bin="$2"
keyfile=/etc/dconf/db/local.d/50-wendrake
profile=/etc/dconf/profile/user

user_dir="${XDG_DATA_HOME:-${HOME:-/nonexistent}/.local/share}/gnome-shell/extensions/$uuid"
system_dir="${bin%/lib/wendrake}/share/gnome-shell/extensions/$uuid"
if [[ -n "${HOME:-}" && "$bin" == "$HOME"/* ]]; then
    scope=user
    target="$user_dir"
elif [[ "$bin" == */lib/wendrake ]]; then
    scope=system
    target="$system_dir"
else
    exit 0 # run.sh's programs: no extension installed
fi
files=(extension.js metadata.json)

# The form for the GNOME Shell here: 43 for 43 and 44 (and older, which load neither), else 45.
shell_form() {
    local major
    major="$(gnome-shell --version 2>/dev/null | sed -n 's/^GNOME Shell \([0-9]\+\).*$/\1/p' | head -n 1)"
    if [[ -n "$major" ]] && ((major < 45)); then
        echo 43
    else
        echo 45
    fi
}
# Whether the extension in place is form $1 of this installation, file for file.
placed_is() {
    local file
    for file in "${files[@]}"; do
        cmp -s -- "$bin/gnome-shell/$1/$uuid/$file" "$target/$file" || return 1
    done
}

# Puts form $1 in place, each file written beside its final name and moved there.
place() {
    local file tmp
    mkdir -p -- "$target" || return 1
    for file in "${files[@]}"; do
        tmp="$(mktemp "$target/.$file.XXXXXX")" || return 1
        if ! cp -- "$bin/gnome-shell/$1/$uuid/$file" "$tmp" || ! chmod 0644 -- "$tmp" ||
            ! mv -f -- "$tmp" "$target/$file"; then
            rm -f -- "$tmp"
            return 1
        fi
    done
}

if [[ "$action" == on ]]; then
    form="$(shell_form)"
    versions="43 and 44"
    [[ "$form" == 45 ]] && versions="45 and later"
    if [[ -f "$bin/gnome-shell/$form/$uuid/metadata.json" ]] && ! placed_is "$form"; then
        # A user who may not write the folder (a member of a package's group) leaves it as it is.
        if place "$form" 2>/dev/null; then
            echo "Put the GNOME Shell extension $uuid in $target, in its form for GNOME Shell $versions."
        else
            echo "Could not put the GNOME Shell extension $uuid in $target (its form for GNOME Shell $versions)."
        fi
    fi
    [[ -f "$target/metadata.json" ]] || exit 0
else
    # Only what this installation put there goes; another's or a changed file stays.
    for form in 43 45; do
        if placed_is "$form"; then
            for file in "${files[@]}"; do rm -f -- "$target/$file"; done
            rmdir -- "$target" 2>/dev/null || true
            break
        fi
    done
    [[ -f "$target/metadata.json" ]] && echo "Kept $target: it is not this installation's extension."
fi

# The GVariant text of a string list without the uuid; the list with it appended.
without() {
    local list="$1"
    list="${list//, \'$uuid\'/}"
    list="${list//\'$uuid\', /}"
    list="${list//\'$uuid\'/}"
    [[ "$list" == "[]" ]] && list="@as []"
    echo "$list"
}
with() {
    local list="$1"
    [[ "$list" == *"'$uuid'"* ]] && { echo "$list"; return; }
    if [[ "$list" == "@as []" || "$list" == "[]" ]]; then
        echo "['$uuid']"
    else
        echo "${list%]}, '$uuid']"
    fi
}

if [[ "$scope" == user ]]; then
    if ! command -v gsettings >/dev/null || ! current="$(gsettings get org.gnome.shell enabled-extensions 2>/dev/null)"; then
        [[ "$action" == on ]] && echo "GNOME Shell is not installed here: its extension $uuid stays off."
        exit 0
    fi
    if [[ "$action" == on ]]; then
        wanted="$(with "$current")"
    else
        wanted="$(without "$current")"
    fi
    [[ "$wanted" == "$current" ]] && exit 0
    gsettings set org.gnome.shell enabled-extensions "$wanted" 2>/dev/null || true
    # gsettings writes through the session's dconf service: without a session bus nothing changes.
    if [[ "$(gsettings get org.gnome.shell enabled-extensions 2>/dev/null)" != "$wanted" ]]; then
        if [[ "$action" == on ]]; then
            echo "Could not turn on the GNOME Shell extension $uuid (no desktop session here): in your" \
                "GNOME session, run: gnome-extensions enable $uuid, then log out and in once."
        else
            echo "Could not remove $uuid from your GNOME Shell extensions (no desktop session here)."
        fi
        exit 0
    fi
    [[ "$action" == on ]] && echo "Turned on the GNOME Shell extension $uuid; GNOME Shell loads it at your next log-in."
    exit 0
fi

# GNOME Shell reads /usr/share and /usr/local/share (XDG_DATA_DIRS); the default serves both.
prefix="${bin%/lib/wendrake}"
if [[ "$prefix" != /usr && "$prefix" != /usr/local ]]; then
    [[ "$action" == on ]] && echo "The GNOME Shell extension $uuid is in $system_dir, where GNOME Shell does" \
        "not look; it stays off."
    exit 0
fi
if ((EUID != 0)); then
    [[ "$action" == on ]] && echo "The GNOME Shell extension $uuid is installed in $system_dir; as root, run" \
        "$0 on $bin to turn it on for every user."
    exit 0
fi
if [[ "$action" == off ]]; then
    for other in /usr /usr/local; do
        # The other system prefix still has it: the default stays for that one.
        [[ "$other" != "$prefix" && -f "$other/share/gnome-shell/extensions/$uuid/metadata.json" ]] && exit 0
    done
fi
if [[ "$action" == on ]]; then
    mkdir -p "$(dirname "$keyfile")" "$(dirname "$profile")"
    if [[ ! -f "$profile" ]]; then
        printf 'user-db:user\nsystem-db:local\n' >"$profile"
    elif ! grep -qx 'system-db:local' "$profile"; then
        echo 'system-db:local' >>"$profile"
    fi
    printf '# Written by the Wendrake install (gnome_extension.sh): the timer'"'"'s GNOME Shell extension is on.\n[org/gnome/shell]\nenabled-extensions=['"'"'%s'"'"']\n' "$uuid" >"$keyfile"
else
    [[ -f "$keyfile" ]] || exit 0
    rm -f -- "$keyfile"
fi
if command -v dconf >/dev/null; then
    dconf update
else
    echo "Run \"dconf update\" (package dconf-cli) for the change in $keyfile to take effect."
fi
[[ "$action" == on ]] && echo "Turned on the GNOME Shell extension $uuid for every user, from their next log-in on" \
    "(a user who has chosen extensions of their own turns it on with: gnome-extensions enable $uuid)."
exit 0
