#!/usr/bin/env bash
# run.sh's and test.sh's package check, with dpkg-query, apt-get and sudo stubbed on PATH: a package
# whose triggers are pending (another package run is under way) counts as installed, so nothing is
# installed; a missing one is installed with apt-get waiting for dpkg's lock instead of failing.
set -euo pipefail
tools="$(cd "$(dirname "$0")/../../tools" && pwd)"
source "$(dirname "$0")/test_lib.sh"

stubs="$tmp/stubs"
mkdir -p "$stubs"
# dpkg-query -W -f='${Status}' <package>: the status the test gives the package in $tmp/status.
cat >"$stubs/dpkg-query" <<'STUB'
#!/bin/bash
status="$(sed -n "s/^${!#} //p" "$STATUS_FILE")"
[[ -n "$status" ]] || { echo "dpkg-query: no packages found matching ${!#}" >&2; exit 1; }
printf '%s' "$status"
STUB
cat >"$stubs/apt-get" <<'STUB'
#!/bin/bash
echo "apt-get $*" >>"$CALLS_FILE"
STUB
cat >"$stubs/sudo" <<'STUB'
#!/bin/bash
echo "sudo" >>"$CALLS_FILE"
exec "$@"
STUB
chmod +x "$stubs"/*
printf '%s\n' "# a list" alpha beta >"$tmp/list"

# The status of beta (alpha is installed) and the apt-get calls it leads to.
cases=(
    "install ok installed|"
    "install ok triggers-pending|"
    "install ok triggers-awaited|"
    "install ok unpacked|update install beta"
    "install ok half-configured|update install beta"
    "deinstall ok config-files|update install beta"
    "|update install beta"
)
for case in "${cases[@]}"; do
    status="${case%%|*}"
    want="${case#*|}"
    printf 'alpha install ok installed\n' >"$tmp/status"
    [[ -z "$status" ]] || printf 'beta %s\n' "$status" >>"$tmp/status"
    : >"$tmp/calls"
    (
        export PATH="$stubs:$PATH" STATUS_FILE="$tmp/status" CALLS_FILE="$tmp/calls"
        source "$tools/install_packages.sh"
        install_packages "$tmp/list"
    ) >"$tmp/out" 2>&1 || { cat "$tmp/out" >&2; fail "'$status': install_packages failed"; }
    # Each call waits for dpkg's lock; what is left of it is the action and the packages.
    got=""
    while read -r call; do
        [[ "$call" =~ ^apt-get\ -o\ DPkg::Lock::Timeout=[1-9][0-9]*\ (.*)$ ]] ||
            { fail "'$status': apt-get without a lock time-out: $call"; continue; }
        call="${BASH_REMATCH[1]/ -y --no-install-recommends/}"
        got+="${got:+ }$call"
    done < <(grep '^apt-get' "$tmp/calls" || true)
    expect_eq "$got" "$want" "apt-get for a package '$status'"
    if ((EUID != 0)) && [[ -n "$want" ]]; then
        grep -qx sudo "$tmp/calls" || fail "'$status': apt-get without sudo"
    fi
done

((failures == 0)) || exit 1
echo "packages test passed"
