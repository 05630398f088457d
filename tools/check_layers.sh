#!/usr/bin/env bash
# Keeps the build's layers apart: the logic code (src/platform, src/shared, src/timer, outside their
# ui/ folders) includes no Qt Widgets header, the viewer's rooms include only the rooms below them,
# and the shipped programs carry no test stand-in.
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
    grep -v '^src/[a-z]*/ui/' || true)"
if [ -n "$hits" ]; then
    echo "check_layers: logic code includes a widget header (widget code belongs in a ui/ folder):" >&2
    echo "$hits" >&2
    failed=1
fi

# The viewer's rooms (src/viewer/main/<room>, src/viewer/options, src/viewer/reports) and the rooms
# each may include. The table has no cycle, so an include outside it is one a lower room makes of a
# higher one, and would tie the two into a cycle.
declare -A below=(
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
room_of() { # viewer/main/<room>/x.h, viewer/<options|reports>/x.h -> the room
    case "$1" in
    viewer/main/*/*) local rest="${1#viewer/main/}"; echo "${rest%%/*}" ;;
    viewer/main/*) echo "main" ;;
    viewer/*/*) local rest="${1#viewer/}"; echo "${rest%%/*}" ;;
    esac
}
while IFS= read -r file; do
    from="$(room_of "${file#src/}")"
    if [ -z "${below[$from]+set}" ]; then
        echo "check_layers: $file lies in no room of the viewer (rooms: ${!below[*]})" >&2
        failed=1
        continue
    fi
    while IFS=: read -r line target; do
        to="$(room_of "$target")"
        [ "$to" = "$from" ] && continue
        if [[ " ${below[$from]} " != *" $to "* ]]; then
            echo "check_layers: $file:$line: the room $from includes $target of the room $to," \
                "which is not below it (below $from: ${below[$from]:-none})" >&2
            failed=1
        fi
    done < <(cd "$root" && grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"viewer/' "$file" |
        sed -E 's/^([0-9]+):[^"]*"([^"]*)".*/\1:\2/')
done < <(cd "$root" && find src/viewer -name '*.cpp' -o -name '*.h' | grep -v '^src/viewer/Styles' | sort)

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
