#!/usr/bin/env bash
# Turns the installation's GNOME Shell extension (wendrake@ostra.org, which tells the timer the
# window in front on GNOME under Wayland) on or off. Installed beside the programs;
# make_installation.sh turns it on, uninstall.sh off.
#
#   gnome_extension.sh on|off <program-folder>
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
    [[ "$action" == off || -f "$user_dir/metadata.json" ]] || exit 0
elif [[ "$bin" == */lib/wendrake ]]; then
    scope=system
    [[ "$action" == off || -f "$system_dir/metadata.json" ]] || exit 0
else
    exit 0 # run.sh's programs: no extension installed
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
