#!/usr/bin/env bash
# Creates the installation of the programs in <program-folder>: Configure/Wendrake.ini and
# Configure/SetUp.ini with a privacy code drawn at random, and the common folder. An existing
# installation is left as it is: its privacy code deciphers the records written so far.
# Used by run.sh and by `cmake --install`; installed beside the programs.
#
#   make_installation.sh <program-folder> [--common <folder>] [--group <group>]
#
# --common  the common folder (default $XDG_DATA_HOME/Ostra/Wendrake/Common)
# --group   share the installation with the members of <group>: the two files become readable
#           by the group (0640) and a new common folder writable by it (2770). Without it the
#           files are the owner's alone (0600).
set -euo pipefail

usage() {
    echo "Usage: $0 <program-folder> [--common <folder>] [--group <group>]" >&2
    exit 2
}

(($# >= 1)) || usage
bin="$1"
shift
common="${XDG_DATA_HOME:-$HOME/.local/share}/Ostra/Wendrake/Common"
group=""
while (($# > 0)); do
    case "$1" in
    --common) (($# >= 2)) || usage; common="$2"; shift 2 ;;
    --group) (($# >= 2)) || usage; group="$2"; shift 2 ;;
    *) usage ;;
    esac
done
[[ "$bin" == /* && "$common" == /* ]] || { echo "$0: the folders must be absolute paths" >&2; exit 2; }
if [[ -n "$group" ]] && ! getent group "$group" >/dev/null; then
    echo "$0: no group $group" >&2
    exit 2
fi

configure="$bin/Configure"
if [[ -e "$configure/Wendrake.ini" || -e "$configure/SetUp.ini" ]]; then
    echo "Kept the installation in $configure"
    exit 0
fi

# 16 letters and digits of this installation alone; written to the two files and shown nowhere.
code=""
while ((${#code} < 16)); do
    chunk="$(head -c 64 /dev/urandom | tr -dc 'A-Za-z0-9')"
    code="$code$chunk"
done
code="${code:0:16}"

# Parent folders get the caller's usual modes (others must reach the programs); the two new
# folders are private unless shared with a group.
mkdir -p "$bin" "$(dirname "$common")"
[[ -d "$configure" ]] || mkdir -m 0700 "$configure"
if [[ ! -d "$common" ]]; then
    mkdir -m 0700 "$common"
    if [[ -n "$group" ]]; then
        chgrp "$group" "$common"
        chmod 2770 "$common"
    fi
fi

# Written beside their final names and moved there, so a failed run leaves no half file.
write_ini() {
    local target="$1" tmp
    shift
    tmp="$(mktemp "$configure/.new.XXXXXX")"
    printf '%s\r\n' "$@" >"$tmp"
    if [[ -n "$group" ]]; then
        chgrp "$group" "$tmp"
        chmod 0640 "$tmp"
    fi
    mv -f "$tmp" "$target"
}
write_ini "$configure/Wendrake.ini" \
    "[Install]" "CommonFileLocation=$common" "PrivacyCode=$code" "Install_Update=0" \
    "[Purge]" "RetainPercents=1" "Log_AlwaysPurge=1" "Log_PurgePrevious=1" "ComparePath=1" \
    "[Timers]" "Latency=9" "IdleTimer=300" "ActivityTimer=1200" "DaysInRecent=14" "TaskPrompt=1" \
    "TaskRePrompt=1" "TaskPromptOnSessionStart=1" "ActivityPrompt=1" "ActivityUseDefault=1" \
    "ActivityDefault=Dismissed" "ProhibitActivityIncrementing=1" "ExtendedDisplay=1" "AllowDisplayTimer=1" \
    "[FileOperations]" "TriggerUpdate=No" \
    "[Applications]" "acad.exe=1" "freecad.exe=1" "librecad.exe=1" "qcad.exe=1" \
    "[FileExtensions]" "*.dwg=1" "*.dxf=1" "*.fcstd=1"
write_ini "$configure/SetUp.ini" \
    "[Install]" "LogProgramLocation=$bin" "CommonFileLocation=$common" "PrivacyCode=$code"
if [[ -n "$group" ]]; then
    chgrp "$group" "$configure"
    chmod 0750 "$configure"
fi
echo "Created a default installation: $configure (common folder $common)"
