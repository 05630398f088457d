#!/usr/bin/env bash
# Installs the packages of a list (default tools/packages.txt) that are missing (apt-get update
# first). Sourced by run.sh and test.sh; needs root or sudo when something is missing.
# A package whose triggers are still to run (another package run is under way) is installed. While
# another package run (unattended upgrades, say) holds dpkg's lock, apt-get waits for it up to ten
# minutes, saying so ("Waiting for cache lock").
install_packages() {
    local list missing=() pkg sudo=() wait=(-o DPkg::Lock::Timeout=600)
    list="${1:-$(dirname "${BASH_SOURCE[0]}")/packages.txt}"
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -qE '^install ok (installed|triggers-pending|triggers-awaited)$' ||
            missing+=("$pkg")
    done < "$list"
    if ((${#missing[@]} == 0)); then
        return 0
    fi
    if ((EUID != 0)); then
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get "${wait[@]}" update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "${wait[@]}" install -y --no-install-recommends "${missing[@]}" </dev/null
}
