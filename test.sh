#!/usr/bin/env bash
# Installs the Debian packages, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# and warnings as errors into build-ci/, and runs every test. The desktop tests start their own
# Xvfb, window manager and D-Bus bus.
set -euo pipefail
cd "$(dirname "$0")"
source tools/install_packages.sh
install_packages
install_packages tools/test_packages.txt

jobs="${WENDRAKE_JOBS:-$(nproc)}"
cmake -S . -B build-ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWENDRAKE_WERROR=ON -DWENDRAKE_SANITIZE=ON
cmake --build build-ci -j"$jobs"
cd build-ci
ctest --output-on-failure --timeout 900
