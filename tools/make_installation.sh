#!/usr/bin/env bash
# Creates the installation of the programs in <program-folder>: Configure/Wendrake.ini and
# Configure/SetUp.ini with the privacy code, and the common folder. An existing installation is
# left as it is: its privacy code deciphers the records written so far.
# Used by run.sh and by `cmake --install`; installed beside the programs. For installed programs it
# also makes their timer the one that starts at log-on (autostart.sh) and turns on their GNOME
# Shell extension (gnome_extension.sh).
#
#   make_installation.sh <program-folder> [--common <folder>] [--group <group>] [--second-code]
#
# --common       the common folder (default $XDG_DATA_HOME/Ostra/Wendrake/Common)
# --group        share the installation with the members of <group>: the two files become
#                readable by the group (0640, Configure/ 0750) and a new common folder writable by
#                it (2770). Without it the files are the owner's alone (0600, Configure/ 0700).
# --second-code  give the installation a privacy code of its own even though the common folder
#                already serves another one (each code's records are read only by its own
#                installations).
#
# All installations over one common folder share one privacy code: the folder's Installation.ini
# keeps it (readable as the installation's files are), and a new installation takes it from there.
# As a package's post-install step, run as root:
#   make_installation.sh /usr/lib/wendrake --common /var/lib/wendrake --group <the users' group>
set -euo pipefail

usage() {
    echo "Usage: $0 <program-folder> [--common <folder>] [--group <group>] [--second-code]" >&2
    exit 2
}

(($# >= 1)) || usage
bin="$1"
shift
common="${XDG_DATA_HOME:-$HOME/.local/share}/Ostra/Wendrake/Common"
group=""
second_code=0
while (($# > 0)); do
    case "$1" in
    --common) (($# >= 2)) || usage; common="$2"; shift 2 ;;
    --group) (($# >= 2)) || usage; group="$2"; shift 2 ;;
    --second-code) second_code=1; shift ;;
    *) usage ;;
    esac
done
[[ "$bin" == /* && "$common" == /* ]] || { echo "$0: the folders must be absolute paths" >&2; exit 2; }
if [[ -n "$group" ]] && ! getent group "$group" >/dev/null; then
    echo "$0: no group $group" >&2
    exit 2
fi

configure="$bin/Configure"

# The project's own page for the viewer's "Visit Wendrake Web Site": the README installed with the
# programs of a prefix (<prefix>/share/doc/wendrake, there once the install is done, also when this
# runs before it from the sources), else the one beside the sources (run.sh's installation). The
# project has no web site, forum or mailboxes of its own, so the install file names none and the
# viewer leaves those items out.
here="$(cd "$(dirname "$(realpath "$0")")" && pwd)"
readme=""
if [[ "$bin" == */lib/wendrake ]]; then
    readme="${bin%/lib/wendrake}/share/doc/wendrake/README.md"
elif [[ -f "$here/../README.md" ]]; then
    readme="$(realpath "$here/../README.md")"
fi

# The file:// address of absolute path $1, every byte but letters, digits and "/._~-" escaped.
file_url() {
    local LC_ALL=C path="$1" url="file://" c i
    for ((i = 0; i < ${#path}; i++)); do
        c="${path:i:1}"
        case "$c" in
        [A-Za-z0-9/._~-]) url+="$c" ;;
        *) url+="$(printf '%%%02X' "'$c")" ;;
        esac
    done
    echo "$url"
}

# A key's value in one of our ini files (CR LF lines).
ini_value() {
    tr -d '\r' <"$1" | sed -n "s/^$2=//p" | head -n 1
}

# The privacy code that common folder $1 serves, from its Installation.ini; nothing when there is
# none. Only a regular file of the caller's or root's counts (members of a group may replace files
# in a shared folder): checked before it is opened, so that a link is not followed and a pipe put in
# its place does not block; opened without blocking, and checked again on the opened descriptor in
# case it was replaced in between.
common_code() {
    local file code
    file="$(realpath -e -- "$1")/Installation.ini" || return 0
    [[ -e "$file" || -L "$file" ]] || return 0
    if [[ -L "$file" || ! -f "$file" ]] || ! owned_here "$(stat -c %u -- "$file")"; then
        echo "$0: ignored $file: not a regular file of this user's or root's" >&2
        return 0
    fi
    [[ -r "$file" ]] || return 0
    # perl-base is part of every Debian system; the shell cannot open without blocking.
    code="$(perl -e '
        use Fcntl qw(O_RDONLY O_NONBLOCK O_NOFOLLOW);
        sysopen(my $f, $ARGV[0], O_RDONLY | O_NONBLOCK | O_NOFOLLOW) or exit 1;
        my @s = stat($f);
        exit 1 unless -f _ && ($s[4] == $> || $s[4] == 0);
        local $/;
        print scalar(<$f>) // "";
    ' -- "$file" | tr -d '\r' | sed -n 's/^PrivacyCode=//p' | head -n 1)" || true
    if [[ ! "$code" =~ ^[A-Za-z0-9]+$ ]]; then
        echo "$0: ignored $file: no privacy code in it" >&2
        return 0
    fi
    echo "$code"
}
owned_here() { [[ "$1" == "$EUID" || "$1" == 0 ]]; }

# Written beside its final name and moved there, so a failed run leaves no half file. With a
# group the file is the group's to read.
write_ini() {
    local target="$1" tmp
    shift
    tmp="$(mktemp "$(dirname "$target")/.new.XXXXXX")"
    printf '%s\r\n' "$@" >"$tmp"
    if [[ -n "$group" ]]; then
        chgrp "$group" "$tmp"
        chmod 0640 "$tmp"
    fi
    mv -f "$tmp" "$target"
}

# Records the code that the common folder serves.
write_common_code() {
    write_ini "$1/Installation.ini" "[Install]" "PrivacyCode=$2"
}

if [[ -e "$configure/Wendrake.ini" || -e "$configure/SetUp.ini" ]]; then
    # An installation made before its common folder kept a code: the folder takes this one, unless
    # it already serves another.
    settings="$configure/Wendrake.ini"
    [[ -r "$settings" ]] || settings="$configure/SetUp.ini"
    if [[ -r "$settings" ]]; then
        own_common="$(ini_value "$settings" CommonFileLocation)"
        own_code="$(ini_value "$settings" PrivacyCode)"
        if [[ "$own_common" == /* && "$own_code" =~ ^[A-Za-z0-9]+$ && -d "$own_common" ]]; then
            served="$(common_code "$own_common")"
            if [[ -z "$served" ]]; then
                if [[ -w "$own_common" ]]; then
                    group="$(stat -c %G -- "$settings")"
                    [[ "$(stat -c %a -- "$settings")" == 640 ]] || group=""
                    write_common_code "$own_common" "$own_code" 2>/dev/null ||
                        echo "$0: could not name the privacy code in $own_common/Installation.ini" >&2
                fi
            elif [[ "$served" != "$own_code" ]] && ((!second_code)); then
                echo "$0: the installation in $configure has a privacy code other than the one its common folder $own_common serves: each code's records are hidden from the other's installations." >&2
            fi
        fi
    fi
    echo "Kept the installation in $configure"
    "$here/autostart.sh" claim "$bin"
    "$here/gnome_extension.sh" on "$bin"
    exit 0
fi

# Root making a private installation in a system folder is most likely a package's post-install.
if ((EUID == 0)) && [[ -z "$group" && ("$bin" == /usr/* || "$bin" == /opt/*) ]]; then
    echo "Note: only root can read this installation. For the users of this machine, run this as root with --group <their group> --common <a folder outside any home> before the first install." >&2
fi

# The code of the installations over this common folder, else 16 letters and digits drawn for
# this installation alone; written to its files and shown nowhere.
served=""
[[ -d "$common" ]] && served="$(common_code "$common")"
code=""
if ((!second_code)); then
    code="$served"
    if [[ -z "$code" && -d "$common" && -n "$(ls -A -- "$common")" ]]; then
        echo "$0: the common folder $common holds records of an installation whose privacy code it does not name." >&2
        echo "Run $0 on that installation's program folder first: it then names the code, and this installation takes it." >&2
        echo "A second code over one common folder hides each code's records from the other's installations; give --second-code to make one anyway." >&2
        exit 1
    fi
fi
shared=0
if [[ -n "$code" ]]; then
    shared=1
else
    while ((${#code} < 16)); do
        chunk="$(head -c 64 /dev/urandom | tr -dc 'A-Za-z0-9')"
        code="$code$chunk"
    done
    code="${code:0:16}"
fi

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

write_ini "$configure/Wendrake.ini" \
    "[Install]" "CommonFileLocation=$common" "PrivacyCode=$code" "Install_Update=0" \
    "[Purge]" "RetainPercents=1" "Log_AlwaysPurge=1" "Log_PurgePrevious=1" "ComparePath=1" \
    "[Timers]" "Latency=9" "IdleTimer=300" "ActivityTimer=1200" "DaysInRecent=14" "TaskPrompt=1" \
    "TaskRePrompt=1" "TaskPromptOnSessionStart=1" "ActivityPrompt=1" "ActivityUseDefault=1" \
    "ActivityDefault=Dismissed" "ProhibitActivityIncrementing=1" "ExtendedDisplay=1" "AllowDisplayTimer=1" \
    "[FileOperations]" "TriggerUpdate=No" \
    "[Applications]" "acad.exe=1" "freecad.exe=1" "librecad.exe=1" "qcad.exe=1" \
    "[FileExtensions]" "*.dwg=1" "*.dxf=1" "*.fcstd=1"
links=()
[[ -z "$readme" ]] || links=("[Links]" "WebSite=$(file_url "$readme")")
write_ini "$configure/SetUp.ini" \
    "[Install]" "LogProgramLocation=$bin" "CommonFileLocation=$common" "PrivacyCode=$code" "${links[@]}"
if [[ -n "$group" ]]; then
    chgrp "$group" "$configure"
    chmod 0750 "$configure"
fi
[[ -n "$served" ]] || write_common_code "$common" "$code"
if ((shared)); then
    echo "Created an installation: $configure (common folder $common, with the privacy code it serves)"
else
    echo "Created a default installation: $configure (common folder $common)"
fi
# An installed copy's timer starts at log-on (none for run.sh's build/bin).
"$here/autostart.sh" claim "$bin"
"$here/gnome_extension.sh" on "$bin"
