#!/usr/bin/env bash
# Takes the pictures of the help topics again from the viewer's main window (offscreen, at
# 1366 x 740) and puts them into Help/ beside the pages that show them. Run it after a change to
# a section the help shows, from the source folder, with a built build folder:
#
#   tools/help_pictures.sh [build-folder]      (default: build)
#
# The pictures are scaled to the width a topic shows and kept with 256 colours. controls.txt,
# left in the temporary folder named at the end, lists the visible controls of each picture.
set -euo pipefail
build="${1:-build}"
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
program="$build/bin/test_viewer"
[[ -x "$program" ]] || { echo "$0: no $program; build first" >&2; exit 2; }
out="$(mktemp -d)"
WENDRAKE_HELP_PICTURES="$out" QT_QPA_PLATFORM=offscreen "$program" --gtest_filter='HelpPictures.*' \
    >"$out/run.log" 2>&1 ||
    { cat "$out/run.log" >&2; exit 1; }
cp "$out"/*.png "$source_dir/Help/"
echo "Pictures in $source_dir/Help ($(du -ch "$source_dir"/Help/*.png | tail -n 1 | cut -f1) in all); controls listed in $out/controls.txt"
