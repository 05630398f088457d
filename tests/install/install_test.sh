#!/usr/bin/env bash
# `cmake --install` of a build folder into temporary prefixes: the programs with their
# installation beside them, valid menu and autostart entries with the installed paths, a
# reinstall that keeps the privacy code, an uninstall through the manifest, and a staged install.
set -euo pipefail
command -v desktop-file-validate >/dev/null || { echo "FAIL: no desktop-file-validate (desktop-file-utils)" >&2; exit 1; }
build="$(cd "$1" && pwd)"
setup="$(cd "$(dirname "$0")/../../tools" && pwd)/make_installation.sh"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
expect_eq() { [[ "$1" == "$2" ]] || fail "$3: got '$1', want '$2'"; }
ini_value() { sed -n "s/^$2=\(.*\)\r$/\1/p" "$1"; }
mode_of() { stat -c %a "$1"; }

# Only what a fresh machine has: no DESTDIR, no XDG folders but those given.
install_into() {
    local home="$1" prefix="$2"
    shift 2
    env -i PATH="$PATH" HOME="$home" "$@" cmake --install "$build" --prefix "$prefix" --component Wendrake \
        >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log" >&2; fail "cmake --install into $prefix"; }
    manifest="$build/install_manifest_Wendrake.txt"
}

check_entry() {
    local file="$1" program="$2"
    [[ -f "$file" ]] || { fail "no entry $file"; return; }
    desktop-file-validate "$file" || fail "desktop-file-validate $file"
    # Quoted, and a '$' escaped for the quoting and again for the string value.
    expect_eq "$(sed -n 's/^Exec=//p' "$file")" "\"${program//\$/\\\\\$}\"" "Exec of $file"
    grep -qxF "$file" "$manifest" || fail "$file is not in the manifest"
}

# A system prefix (outside HOME), with a space and a '$' in its path.
home="$tmp/home"
mkdir -p "$home"
prefix="$tmp/pre fix\$1"
dir="$prefix/lib/wendrake"
install_into "$home" "$prefix"
for program in Wendrake WendrakeView make_installation.sh; do
    [[ -x "$dir/$program" ]] || fail "$dir/$program is not an installed program"
    grep -qxF "$dir/$program" "$manifest" || fail "$program is not in the manifest"
done
check_entry "$prefix/share/applications/wendrake-view.desktop" "$dir/WendrakeView"
check_entry "$prefix/etc/xdg/autostart/wendrake.desktop" "$dir/Wendrake"
grep -q '^NoDisplay=true$' "$prefix/etc/xdg/autostart/wendrake.desktop" || fail "the timer's entry shows in menus"

wendrake_ini="$dir/Configure/Wendrake.ini"
setup_ini="$dir/Configure/SetUp.ini"
common="$home/.local/share/Ostra/Wendrake/Common"
code="$(ini_value "$setup_ini" PrivacyCode)"
[[ "$code" =~ ^[A-Za-z0-9]{16}$ ]] || fail "privacy code '$code'"
expect_eq "$(ini_value "$wendrake_ini" PrivacyCode)" "$code" "privacy code of Wendrake.ini"
expect_eq "$(ini_value "$setup_ini" LogProgramLocation)" "$dir" "LogProgramLocation"
expect_eq "$(ini_value "$setup_ini" CommonFileLocation)" "$common" "CommonFileLocation of SetUp.ini"
expect_eq "$(ini_value "$wendrake_ini" CommonFileLocation)" "$common" "CommonFileLocation of Wendrake.ini"
[[ -d "$common" ]] || fail "no common folder"
expect_eq "$(mode_of "$dir/Configure")" 700 "mode of Configure"
expect_eq "$(mode_of "$wendrake_ini")" 600 "mode of Wendrake.ini"
expect_eq "$(mode_of "$setup_ini")" 600 "mode of SetUp.ini"
grep -q Configure "$manifest" && fail "the installation is in the manifest (an uninstall would lose its privacy code)"

# A second install keeps the installation and its code.
install_into "$home" "$prefix"
expect_eq "$(ini_value "$setup_ini" PrivacyCode)" "$code" "privacy code after a reinstall"

# The README's uninstall removes every file the install put there, and only those.
xargs -d '\n' rm -f -- <"$manifest"
while IFS= read -r file; do
    [[ -e "$file" ]] && fail "$file is left after the uninstall"
done <"$manifest"
[[ -f "$setup_ini" ]] || fail "the uninstall removed the installation"

# A prefix in HOME is a per-user install: the session reads ~/.config/autostart.
prefix="$home/.local"
dir="$prefix/lib/wendrake"
install_into "$home" "$prefix"
check_entry "$prefix/share/applications/wendrake-view.desktop" "$dir/WendrakeView"
check_entry "$home/.config/autostart/wendrake.desktop" "$dir/Wendrake"
[[ -f "$dir/Configure/SetUp.ini" ]] || fail "no installation in $dir"
[[ "$(ini_value "$dir/Configure/SetUp.ini" PrivacyCode)" != "$code" ]] || fail "two installations share a code"
install_into "$home" "$prefix" XDG_CONFIG_HOME="$tmp/config"
check_entry "$tmp/config/autostart/wendrake.desktop" "$dir/Wendrake"

# A staged install (a package being built): the entries name the final paths, and no privacy
# code is made on the building machine.
stage="$tmp/stage"
prefix="/opt/wendrake"
install_into "$home" "$prefix" DESTDIR="$stage"
expect_eq "$(sed -n 's/^Exec=//p' "$stage$prefix/share/applications/wendrake-view.desktop")" \
    "\"$prefix/lib/wendrake/WendrakeView\"" "Exec of a staged entry"
[[ -f "$stage$prefix/etc/xdg/autostart/wendrake.desktop" ]] || fail "no staged autostart entry"
[[ -e "$stage$prefix/lib/wendrake/Configure" ]] && fail "a staged install made an installation"

# A shared installation: the privacy code readable by the group, the common folder writable by it.
group="$(id -gn)"
dir="$tmp/shared/lib/wendrake"
env -i PATH="$PATH" HOME="$home" "$setup" "$dir" --common "$tmp/shared/common" \
    --group "$group" >/dev/null || fail "make_installation.sh --group"
expect_eq "$(stat -c '%a %G' "$dir/Configure")" "750 $group" "mode of a shared Configure"
expect_eq "$(stat -c '%a %G' "$dir/Configure/SetUp.ini")" "640 $group" "mode of a shared SetUp.ini"
expect_eq "$(stat -c '%a %G' "$dir/Configure/Wendrake.ini")" "640 $group" "mode of a shared Wendrake.ini"
expect_eq "$(stat -c '%a %G' "$tmp/shared/common")" "2770 $group" "mode of a shared common folder"
expect_eq "$(ini_value "$dir/Configure/SetUp.ini" CommonFileLocation)" "$tmp/shared/common" "shared common folder"
env -i PATH="$PATH" HOME="$home" "$setup" relative >/dev/null 2>&1 \
    && fail "make_installation.sh took a relative folder"

((failures == 0)) || exit 1
echo "install test passed"
