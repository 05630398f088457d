#!/usr/bin/env bash
# Installs the Debian packages, checks the sources' format, builds everything with AddressSanitizer
# and UndefinedBehaviorSanitizer and warnings as errors into build-ci/, and runs every test case in
# parallel. Each case runs in its own process with private home and XDG folders; the desktop tests
# start their own Xvfb, window manager and D-Bus buses.
set -euo pipefail
cd "$(dirname "$0")"
source tools/install_packages.sh
install_packages
install_packages tools/test_packages.txt

tools/format.sh --check

jobs="${WENDRAKE_JOBS:-$(nproc)}"
cmake -S . -B build-ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWENDRAKE_WERROR=ON -DWENDRAKE_SANITIZE=ON
cmake --build build-ci -j"$jobs"
# The analytics service tests need a MariaDB server: a throw-away one on loopback, stopped and
# removed on exit, failure included.
source tools/service_test_server.sh
trap service_server_stop EXIT
service_server_start
cd build-ci
ctest --output-on-failure --timeout 900 -j"$jobs"
../tools/run_fuzz.sh # the fuzz targets, a few seconds each, built with clang in build-fuzz/
