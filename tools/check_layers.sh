#!/usr/bin/env bash
# Keeps the build's layers apart: the logic code (src/platform, src/shared, src/timer, outside their
# ui/ folders) includes no Qt Widgets header, the rooms of the viewer, the timer and the platform
# layer include only the rooms below them, and the shipped programs carry no test stand-in.
# Usage: tools/check_layers.sh [build folder, default build]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
failed=0

widgets=""
for dir in /usr/include/*/qt6/QtWidgets /usr/include/qt6/QtWidgets; do
    if [ -d "$dir" ]; then
        widgets="$dir"
        break
    fi
done
if [ -z "$widgets" ]; then
    echo "check_layers: the Qt Widgets headers are not installed" >&2
    exit 1
fi

# Every header of the Widgets module, by its own name or under QtWidgets/.
names="$(ls "$widgets" | sed 's/\./\\./g' | paste -sd'|')"
pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]((QtWidgets/)?($names)|QtWidgets/.*)[>\"]"
hits="$(cd "$root" && grep -rnE --include='*.cpp' --include='*.h' "$pattern" src/platform src/shared src/timer |
    grep -vE '^src/([a-z]+/)*ui/' || true)"
if [ -n "$hits" ]; then
    echo "check_layers: logic code includes a widget header (widget code belongs in a ui/ folder):" >&2
    echo "$hits" >&2
    failed=1
fi

# Rooms: the folders of an area and the rooms each may include. Each table has no cycle, so an
# include outside it is one a lower room makes of a higher one, and would tie the two into a cycle.
# check_rooms <area> <the table's name>: every file of src/<area> lies in a room of the table and
# includes only its own room and those below it.
check_rooms() {
    local area="$1"
    local -n below_of="$2"
    local file from line target to
    while IFS= read -r file; do
        from="$(room_of "$area" "${file#src/}")"
        if [ -z "${below_of[$from]+set}" ]; then
            echo "check_layers: $file lies in no room of $area (rooms: ${!below_of[*]})" >&2
            failed=1
            continue
        fi
        while IFS=: read -r line target; do
            to="$(room_of "$area" "$target")"
            [ "$to" = "$from" ] && continue
            if [[ " ${below_of[$from]} " != *" $to "* ]]; then
                echo "check_layers: $file:$line: the room $from includes $target of the room $to," \
                    "which is not below it (below $from: ${below_of[$from]:-none})" >&2
                failed=1
            fi
        done < <(cd "$root" && grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$area/" "$file" |
            sed -E 's/^([0-9]+):[^"]*"([^"]*)".*/\1:\2/')
    done < <(cd "$root" && find "src/$area" -name '*.cpp' -o -name '*.h' | grep -v '^src/viewer/Styles' | sort)
}
# The room of a path under src/: its first folder below the area (the viewer's main window has
# its rooms one level deeper); a file directly in the area lies in the room "top".
room_of() {
    local area="$1" path="$2" rest
    case "$path" in
    viewer/main/*/*) rest="${path#viewer/main/}"; echo "${rest%%/*}" ;;
    "$area"/*/*) rest="${path#"$area"/}"; echo "${rest%%/*}" ;;
    *) echo "top" ;;
    esac
}

# The viewer's rooms (src/viewer/main/<room>, src/viewer/options, src/viewer/reports).
declare -A viewer=(
    [core]=""
    [thumbnails]=""
    [documents]="core thumbnails"
    [figures]="core documents thumbnails"
    [browser]="core documents figures thumbnails"
    [history]="core documents"
    [sheets]="core documents"
    [options]="core"
    [reports]="core documents sheets"
    [window]="core documents thumbnails figures browser history sheets options reports"
)
# The timer's rooms along the road of one second. The state object sits above what its parts are
# made of (the window in front, the recent-document sources, the store thread) and below every
# step that changes it.
declare -A timer=(
    [front]=""
    [recent]="front"
    [state]="front"
    [store]="front state"
    [documents]="front recent state store"
    [records]="front state store"
    [counting]="front recent state store documents records"
    [prompts]="front state store documents records counting"
    [process]="front recent state store documents records counting prompts"
)
# The platform layer's rooms; ui/ holds its widgets.
declare -A platform=(
    [time]=""
    [text]="time"
    [log]="time text"
    [files]="time text log"
    [settings]="time text log files"
    [programs]="time text log files"
    [session]="time text log files"
    [desktop]="time text log files"
    [ui]="time text log files settings"
)
check_rooms viewer viewer
check_rooms timer timer
check_rooms platform platform

for program in Wendrake WendrakeView; do
    binary="$build/bin/$program"
    if [ ! -x "$binary" ]; then
        echo "check_layers: $binary is not built" >&2
        failed=1
        continue
    fi
    fakes="$(nm -C "$binary" | grep -iE 'fake|MemoryStreamStore' || true)"
    if [ -n "$fakes" ]; then
        echo "check_layers: $program carries test stand-ins:" >&2
        echo "$fakes" | sed -n 1,20p >&2
        failed=1
    fi
done

exit "$failed"
