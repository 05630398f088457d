#!/usr/bin/env bash
# Installs the packages of a list (default tools/packages.txt) that are missing (apt-get update
# first). Sourced by run.sh and test.sh; needs root or sudo when something is missing.
install_packages() {
    local list missing=() pkg sudo=()
    list="${1:-$(dirname "${BASH_SOURCE[0]}")/packages.txt}"
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done < "$list"
    if ((${#missing[@]} == 0)); then
        return 0
    fi
    if ((EUID != 0)); then
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
}
