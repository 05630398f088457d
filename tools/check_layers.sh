#!/usr/bin/env bash
# Keeps the build's layers apart: the logic code (src/platform, src/shared, src/timer, outside their
# ui/ folders) includes no Qt Widgets header, and the shipped programs carry no test stand-in.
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
