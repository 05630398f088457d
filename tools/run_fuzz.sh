#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz/ with clang into build-fuzz/ and runs each for a few
# seconds on a copy of its seed corpus (tests/fuzz/corpus/<target>/ stays as it is). A crash, a
# sanitizer report or a broken property ends the script with the target's status.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${WENDRAKE_FUZZ_SECONDS:-4}"
jobs="${WENDRAKE_JOBS:-3}"
# The leak suppressions of the targets name functions, which only a symbolized stack shows.
command -v llvm-symbolizer >/dev/null || { echo "run_fuzz.sh: no llvm-symbolizer (package llvm)" >&2; exit 1; }
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DWENDRAKE_FUZZ=ON -DWENDRAKE_TESTS=OFF -DWENDRAKE_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target fuzz_targets
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for seeds in tests/fuzz/corpus/*/; do
    target="$(basename "$seeds")"
    mkdir -p "$work/$target"
    echo "fuzz: $target for ${seconds}s"
    "build-fuzz/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
        -artifact_prefix="$work/" "$work/$target" "$seeds" 2>"$work/$target.log" ||
        { tail -n 60 "$work/$target.log"; cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* . 2>/dev/null || true; exit 1; }
done
