#!/usr/bin/env bash
# Formats the C++ sources with the repository's .clang-format. With --check it changes nothing and
# fails when a file differs from its formatted form (test.sh runs it so).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -d '' files < <(find src tests tools bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if ((${#files[@]} == 0)); then
    exit 0
fi
case "${1:-}" in
"") clang-format -i -- "${files[@]}" ;;
--check) clang-format --dry-run -Werror -- "${files[@]}" ;;
*)
    echo "usage: $0 [--check]" >&2
    exit 2
    ;;
esac
