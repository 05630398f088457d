#!/usr/bin/env bash
# The timer's log-on (XDG autostart) entry, shared by the installations that write the same entry
# file (every prefix in one home, /usr and /usr/local on one machine). It starts one timer: the
# installation installed last that is still installed. The entry names the installation it starts
# (X-Wendrake-Installation) and the ones it replaced, newest first (X-Wendrake-Earlier), so that an
# uninstall gives the entry back to the one installed before.
# Each installation keeps its own entry beside its programs (autostart.desktop, with the entry's
# place in X-Wendrake-Entry). Installed beside the programs; make_installation.sh claims the entry,
# uninstall.sh releases it.
#
#   autostart.sh claim <program-folder>     the entry starts this installation's timer
#   autostart.sh release <program-folder>   it starts the one installed before that is still
#                                           installed, else it goes
set -euo pipefail

usage() {
    echo "Usage: $0 claim|release <program-folder>" >&2
    exit 2
}
(($# == 2)) && [[ "$1" == claim || "$1" == release ]] || usage
action="$1"
dir="$2"
own="$dir/autostart.desktop"
# Installed without a log-on entry of its own (run.sh's build/bin, or an install of an earlier
# version): nothing to do.
[[ -f "$own" ]] || exit 0

# A key's string value (the desktop entry's "\\" escape undone).
value() {
    local line
    line="$(sed -n "s/^$2=//p" "$1" | head -n 1)"
    echo "${line//\\\\/\\}"
}
# A list value: the items one a line, "\;" and "\\" undone.
list_items() {
    local raw item="" i c
    raw="$(sed -n "s/^$2=//p" "$1" | head -n 1)"
    for ((i = 0; i < ${#raw}; i++)); do
        c="${raw:i:1}"
        if [[ "$c" == '\' && $((i + 1)) -lt ${#raw} ]]; then
            i=$((i + 1))
            item+="${raw:i:1}"
        elif [[ "$c" == ';' ]]; then
            [[ -z "$item" ]] || echo "$item"
            item=""
        else
            item+="$c"
        fi
    done
    [[ -z "$item" ]] || echo "$item"
}
escape_item() {
    local v="${1//\\/\\\\}"
    echo "${v//;/\\;}"
}
# Still installed: its programs and its own entry are there (its uninstall removes both).
installed() { [[ -x "$1/Wendrake" && -f "$1/autostart.desktop" ]]; }

entry="$(value "$own" X-Wendrake-Entry)"
[[ "$entry" == /* ]] || { echo "$0: $own names no log-on entry" >&2; exit 1; }
current=""
earlier=()
if [[ -f "$entry" ]]; then
    current="$(value "$entry" X-Wendrake-Installation)"
    mapfile -t earlier < <(list_items "$entry" X-Wendrake-Earlier)
fi

# Writes installation $1's own entry in the entry's place, with the installations after $1 as the
# earlier ones (those still installed, each once, none of them $1 or $dir when it goes).
place() {
    local starts="$1" skip="$2" list="" d seen=" " content tmp
    shift 2
    for d in "$@"; do
        [[ "$d" == "$starts" || "$d" == "$skip" || "$seen" == *" $d "* ]] && continue
        installed "$d" || continue
        seen+="$d "
        list+="$(escape_item "$d");"
    done
    content="$(grep -v '^X-Wendrake-Earlier=' "$starts/autostart.desktop")"
    [[ -z "$list" ]] || content+=$'\n'"X-Wendrake-Earlier=$list"
    # Unchanged (a rerun of the post-install step, also by a user who may not write it): left as is.
    [[ -f "$entry" && "$(cat "$entry")" == "$content" ]] && return 0
    mkdir -p "$(dirname "$entry")"
    tmp="$(mktemp "$(dirname "$entry")/.wendrake.XXXXXX")"
    echo "$content" >"$tmp"
    chmod 0644 "$tmp"
    mv -f "$tmp" "$entry"
}

if [[ "$action" == claim ]]; then
    replaced=""
    [[ -f "$entry" && -z "$current" ]] && replaced="$(sed -n 's/^Exec=//p' "$entry" | head -n 1)"
    place "$dir" "" "$current" "${earlier[@]}"
    [[ -z "$replaced" ]] || echo "Replaced the log-on entry $entry, which started $replaced."
    if [[ -n "$current" && "$current" != "$dir" ]] && installed "$current"; then
        echo "The log-on entry $entry started the timer of $current; it now starts this one's ($dir)." \
            "The timer of $current starts again when this one is uninstalled."
    fi
    exit 0
fi

if [[ "$current" != "$dir" ]]; then
    # Another installation's timer starts: it no longer falls back to this one.
    [[ -f "$entry" && -n "$current" ]] && installed "$current" && place "$current" "$dir" "${earlier[@]}"
    exit 0
fi
for next in "${earlier[@]}"; do
    if [[ "$next" != "$dir" ]] && installed "$next"; then
        place "$next" "$dir" "${earlier[@]}"
        echo "The log-on entry $entry starts the timer of $next again."
        exit 0
    fi
done
rm -f -- "$entry"
