#!/usr/bin/env bash
# Removes what `cmake --install` put in place for the programs beside this script, as its
# install_manifest.txt lists them: the programs, help pages, links on PATH, menu entry and icons,
# FreeCAD's add-on, the GNOME Shell extension (turned off first, gnome_extension.sh), and the
# folders the install created once they are empty. A file changed since (another install wrote
# over it) stays. The log-on entry goes back to the installation installed before that is still
# installed (autostart.sh). The installation (Configure/, with its privacy code), the common
# folder and each user's own files stay.
# Installed beside the programs.
#
#   <prefix>/lib/wendrake/uninstall.sh
set -euo pipefail
dir="$(cd -P "$(dirname "$0")" && pwd)"
manifest="$dir/install_manifest.txt"
[[ -f "$manifest" ]] || { echo "$0: no $manifest: nothing to remove" >&2; exit 1; }

mapfile -t lines <"$manifest"
failures=0
if [[ -x "$dir/autostart.sh" ]]; then
    "$dir/autostart.sh" release "$dir" || failures=$((failures + 1))
fi
if [[ -x "$dir/gnome_extension.sh" ]]; then
    "$dir/gnome_extension.sh" off "$dir" || failures=$((failures + 1))
fi
folders=()
for line in "${lines[@]}"; do
    IFS=$'\t' read -r kind check path <<<"$line"
    [[ "$path" == /* ]] || continue
    if [[ "$kind" == autostart ]]; then
        continue
    elif [[ "$kind" == dir ]]; then
        folders+=("$path")
        continue
    elif [[ "$kind" == link ]]; then
        [[ -L "$path" ]] || continue
        if [[ "$(readlink -- "$path")" != "$check" ]]; then
            echo "Kept $path: it links elsewhere since this install"
            continue
        fi
    else
        [[ -e "$path" || -L "$path" ]] || continue
        if [[ -L "$path" || ! -f "$path" ]] || [[ "$(sha256sum <"$path" | cut -d' ' -f1)" != "$check" ]]; then
            echo "Kept $path: it changed since this install"
            continue
        fi
    fi
    rm -f -- "$path" || failures=$((failures + 1))
    # What Python compiled of an installed module (FreeCAD's add-on) goes with it.
    if [[ "$path" == *.py ]]; then
        name="$(basename -- "$path" .py)"
        cache="$(dirname -- "$path")/__pycache__"
        if [[ -d "$cache" && ! -L "$cache" ]]; then
            find "$cache" -maxdepth 1 -type f -name "$name.*.pyc" -delete || true
            rmdir -- "$cache" 2>/dev/null || true
        fi
    fi
done
rm -f -- "$manifest" || failures=$((failures + 1))
# The folders of the programs that are left empty (Configure/ keeps the installation's).
find "$dir" -depth -mindepth 1 -type d -empty -delete 2>/dev/null || true
rmdir -- "$dir" 2>/dev/null || true
# The folders the install created, the deepest first, each while it is empty.
if ((${#folders[@]} > 0)); then
    while IFS= read -r folder; do
        rmdir -- "$folder" 2>/dev/null || true
    done < <(printf '%s\n' "${folders[@]}" | LC_ALL=C sort -r)
fi

if ((failures > 0)); then
    echo "$0: $failures files could not be removed" >&2
    exit 1
fi
echo "Removed the programs of $dir."
if [[ -d "$dir/Configure" ]]; then
    common=""
    [[ -r "$dir/Configure/Wendrake.ini" ]] &&
        common="$(tr -d '\r' <"$dir/Configure/Wendrake.ini" | sed -n 's/^CommonFileLocation=//p' | head -n 1)"
    echo "Kept the installation $dir/Configure (its privacy code deciphers the records)${common:+ and the common folder $common}."
fi
