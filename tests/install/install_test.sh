#!/usr/bin/env bash
# `cmake --install` of a build folder into temporary prefixes: the programs (stripped) with their
# installation beside them and links on PATH, valid menu and autostart entries with the installed
# paths and icons, a reinstall that keeps the privacy code, one privacy code per common folder
# whichever of run.sh's installation and an install comes first, an uninstall that removes one
# install's files and leaves another install working, and staged installs.
set -euo pipefail
for tool in desktop-file-validate gtk-update-icon-cache rsvg-convert readelf; do
    command -v "$tool" >/dev/null || { echo "FAIL: no $tool" >&2; exit 1; }
done
build="$(cd "$1" && pwd)"
setup="$(cd "$(dirname "$0")/../../tools" && pwd)/make_installation.sh"
source "$(dirname "$0")/test_lib.sh"
ini_value() { sed -n "s/^$2=\(.*\)\r$/\1/p" "$1"; }
mode_of() { stat -c %a "$1"; }

# Only what a fresh machine has: no DESTDIR, no XDG folders but those given.
install_into() {
    local home="$1" prefix="$2"
    shift 2
    env -i PATH="$PATH" HOME="$home" "$@" cmake --install "$build" --prefix "$prefix" --component Wendrake \
        >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log" >&2; fail "cmake --install into $prefix"; }
}
manifest_of() { echo "$1/lib/wendrake/install_manifest.txt"; }
listed() { cut -f3 "$(manifest_of "$1")" | grep -qxF "$2"; }
# run.sh's installation: make_installation.sh on its program folder, as the user.
runsh_installation() {
    env -i PATH="$PATH" HOME="$1" "$setup" "$2" >/dev/null || fail "run.sh's installation in $2"
}

check_entry() {
    local file="$1" program="$2" prefix="$3"
    [[ -f "$file" ]] || { fail "no entry $file"; return; }
    desktop-file-validate "$file" || fail "desktop-file-validate $file"
    # Quoted, and a '$' escaped for the quoting and again for the string value.
    expect_eq "$(sed -n 's/^Exec=//p' "$file")" "\"${program//\$/\\\\\$}\"" "Exec of $file"
    # Its icon is one of the theme's, drawn for every size.
    local icon
    icon="$(sed -n 's/^Icon=//p' "$file")"
    [[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ]] || fail "no icon '$icon' for $file"
    listed "$prefix" "$file" || fail "$file is not in the manifest"
}

# Stand-ins for GNOME Shell's `gnome-shell --version`, first on the install's PATH: the version
# each tells, or none (a machine without GNOME Shell).
fake_shell() {
    local folder="$tmp/shell-$1"
    mkdir -p "$folder"
    if [[ "$1" == none ]]; then
        printf '#!/bin/sh\nexit 127\n' >"$folder/gnome-shell"
    else
        printf '#!/bin/sh\necho "GNOME Shell %s"\n' "$1" >"$folder/gnome-shell"
    fi
    chmod +x "$folder/gnome-shell"
    echo "PATH=$folder:$PATH"
}
# The extension in folder $1 is form $3 of the install into prefix $2, which names GNOME Shell
# version $4 among those it runs on and is a script (43) or a module (45); $5 says which install.
extension_is() {
    local folder="$1" form="$3" file
    for file in metadata.json extension.js; do
        cmp -s "$2/lib/wendrake/gnome-shell/$form/wendrake@ostra.org/$file" "$folder/$file" ||
            fail "$5: $folder/$file is not the extension's form $form"
    done
    grep -q "\"shell-version\": \[.*\"$4\"" "$folder/metadata.json" 2>/dev/null ||
        fail "$5: the extension in $folder does not name GNOME Shell $4"
    if [[ "$form" == 45 ]]; then
        grep -q "^export default class .* extends Extension" "$folder/extension.js" 2>/dev/null ||
            fail "$5: the extension in $folder is not a module"
    else
        grep -q "^function init()" "$folder/extension.js" 2>/dev/null || fail "$5: the extension in $folder is not a script"
    fi
}

# A system prefix (outside HOME), with a space and a '$' in its path; GNOME Shell 48 here.
home="$tmp/home"
mkdir -p "$home"
prefix="$tmp/pre fix\$1"
dir="$prefix/lib/wendrake"
install_into "$home" "$prefix" "$(fake_shell 48.1)"
for program in Wendrake WendrakeView make_installation.sh uninstall.sh; do
    [[ -x "$dir/$program" ]] || fail "$dir/$program is not an installed program"
    listed "$prefix" "$dir/$program" || fail "$program is not in the manifest"
done
for program in Wendrake WendrakeView; do
    readelf -S --wide "$dir/$program" | grep -q '\.debug_info' && fail "$program is installed with its debug information"
done
expect_eq "$(readlink -f "$prefix/bin/wendrake")" "$(readlink -f "$dir/Wendrake")" "the link wendrake"
expect_eq "$(readlink -f "$prefix/bin/wendrake-view")" "$(readlink -f "$dir/WendrakeView")" "the link wendrake-view"
check_entry "$prefix/share/applications/wendrake-view.desktop" "$dir/WendrakeView" "$prefix"
check_entry "$prefix/etc/xdg/autostart/wendrake.desktop" "$dir/Wendrake" "$prefix"
grep -q '^NoDisplay=true$' "$prefix/etc/xdg/autostart/wendrake.desktop" || fail "the timer's entry shows in menus"
# The GNOME Shell extension's two forms are beside the programs; the one for GNOME Shell 48, the
# module, is in the prefix's share folder.
for form in 43 45; do
    for file in metadata.json extension.js; do
        path="$dir/gnome-shell/$form/wendrake@ostra.org/$file"
        [[ -f "$path" ]] || fail "no GNOME Shell extension file $path"
        listed "$prefix" "$path" || fail "$path is not in the manifest"
    done
done
extension_is "$prefix/share/gnome-shell/extensions/wendrake@ostra.org" "$prefix" 45 48 "GNOME Shell 48"
# The icons draw, and the theme's cache takes them by name.
icons="$tmp/icons"
cp -r "$prefix/share/icons/hicolor" "$icons"
for icon in wendrake wendrake-view; do
    rsvg-convert -w 48 -h 48 "$icons/scalable/apps/$icon.svg" -o "$tmp/$icon.png" || fail "the icon $icon does not draw"
done
gtk-update-icon-cache -f -t -q "$icons" || fail "gtk-update-icon-cache refused the icons"
gtk-update-icon-cache --validate -q "$icons" || fail "the icon cache is not valid"
for icon in wendrake wendrake-view; do
    grep -qaF "$icon" "$icons/icon-theme.cache" || fail "the icon cache lacks $icon"
done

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
expect_eq "$(mode_of "$common/Installation.ini")" 600 "mode of the common folder's Installation.ini"
# The help pages with their pictures beside the viewer; the install file's web page is the README
# installed with the programs (the project has no site, forum or mailboxes of its own).
for page in Contents.htm Introduction.htm Navigation01.png; do
    [[ -f "$dir/Help/$page" ]] || fail "no Help/$page"
done
[[ -f "$prefix/share/doc/wendrake/README.md" ]] || fail "no README in share/doc/wendrake"
expect_eq "$(ini_value "$setup_ini" WebSite)" "file://$tmp/pre%20fix%241/share/doc/wendrake/README.md" "WebSite of SetUp.ini"
grep -qE '^(MakerSite|SalesMail|SupportMail)=' "$setup_ini" && fail "SetUp.ini names an address the project does not have"
grep -q Configure "$(manifest_of "$prefix")" && fail "the installation is in the manifest (an uninstall would lose its privacy code)"

# A second install keeps the installation and its code. GNOME Shell is 43 by then: the script form
# takes the module's place.
install_into "$home" "$prefix" "$(fake_shell 43.9)"
expect_eq "$(ini_value "$setup_ini" PrivacyCode)" "$code" "privacy code after a reinstall"
extension_is "$prefix/share/gnome-shell/extensions/wendrake@ostra.org" "$prefix" 43 43 "GNOME Shell 43 after 48"

# A prefix in HOME is a per-user install: the session reads ~/.config/autostart. Its common folder
# is the one above, so it takes that installation's code.
user_prefix="$home/.local"
user_dir="$user_prefix/lib/wendrake"
install_into "$home" "$user_prefix" "$(fake_shell 43.9)"
check_entry "$user_prefix/share/applications/wendrake-view.desktop" "$user_dir/WendrakeView" "$user_prefix"
check_entry "$home/.config/autostart/wendrake.desktop" "$user_dir/Wendrake" "$user_prefix"
# A per-user install puts the GNOME Shell extension where GNOME Shell looks for the user's own
# (the uninstall below removes it), in the form for GNOME Shell 43.
user_extension="$home/.local/share/gnome-shell/extensions/wendrake@ostra.org"
extension_is "$user_extension" "$user_prefix" 43 43 "a per-user install with GNOME Shell 43"
expect_eq "$(ini_value "$user_dir/Configure/SetUp.ini" PrivacyCode)" "$code" "code of a second installation over one common folder"
# FreeCAD's add-on, in the user's FreeCAD Mod folder; what Python compiles of it goes with it.
addon="$home/.local/share/FreeCAD/Mod/Wendrake"
for file in InitGui.py init_gui.py __init__.py wendrake_freecad.py; do
    [[ -f "$addon/$file" ]] || fail "FreeCAD's add-on lacks $file"
    listed "$user_prefix" "$addon/$file" || fail "$addon/$file is not in the manifest"
done
mkdir -p "$addon/__pycache__"
touch "$addon/__pycache__/wendrake_freecad.cpython-311.pyc"

# The uninstall of the second install (the user's) removes the files of that install, and only
# those: the first install's programs, entries and installation stay, and its timer starts and
# ends as before.
manifest="$(manifest_of "$user_prefix")"
cp "$manifest" "$tmp/manifest"
env -i PATH="$PATH" HOME="$home" "$user_dir/uninstall.sh" >"$tmp/uninstall.log" 2>&1 ||
    { cat "$tmp/uninstall.log" >&2; fail "uninstall.sh"; }
# The folders the install created go once empty: all but those of the installation.
while IFS=$'\t' read -r kind _ file; do
    if [[ "$kind" == dir ]]; then
        [[ -d "$file" && -z "$(ls -A "$file")" ]] && fail "the empty folder $file is left after the uninstall"
    else
        [[ -e "$file" || -L "$file" ]] && fail "$file is left after the uninstall"
    fi
done <"$tmp/manifest"
for folder in bin share/applications share/doc/wendrake share/icons/hicolor/scalable/apps; do
    grep -qxF "$user_prefix/$folder" <(cut -f3 "$tmp/manifest") || fail "$folder is not in the manifest"
done
grep -qxF "$home/.config/autostart/wendrake.desktop" <(cut -f3 "$tmp/manifest") ||
    fail "the user's autostart entry is not in its manifest"
[[ -e "$manifest" ]] && fail "the manifest is left after the uninstall"
[[ -e "$home/.local/share/FreeCAD" ]] && fail "FreeCAD's add-on or its folders are left after the uninstall"
[[ -e "$home/.local/share/gnome-shell" ]] && fail "the GNOME Shell extension or its folders are left after the uninstall"
[[ -f "$user_dir/Configure/SetUp.ini" ]] || fail "the uninstall removed the installation"
[[ -f "$common/Installation.ini" ]] || fail "the uninstall removed the common folder's code"
while IFS=$'\t' read -r kind check file; do
    if [[ "$kind" == link ]]; then
        expect_eq "$(readlink "$file")" "$check" "the first install's $file"
    elif [[ "$kind" == file ]]; then
        expect_eq "$(sha256sum <"$file" | cut -d' ' -f1)" "$check" "the first install's $file"
    else
        [[ -e "$file" ]] || fail "the first install's $kind $file is gone"
    fi
done <"$(manifest_of "$prefix")"
timer_starts_and_ends "$home" "$prefix/bin/wendrake" "the first install's timer"

# A file changed since the install (another install wrote over it) stays.
echo changed >>"$prefix/share/applications/wendrake-view.desktop"
"$dir/uninstall.sh" >"$tmp/uninstall.log" 2>&1 || { cat "$tmp/uninstall.log" >&2; fail "uninstall.sh of the first install"; }
[[ -f "$prefix/share/applications/wendrake-view.desktop" ]] || fail "the uninstall removed a changed file"
[[ -e "$dir/Wendrake" || -e "$prefix/bin/wendrake" || -e "$prefix/etc/xdg/autostart/wendrake.desktop" ]] &&
    fail "the first install's programs or autostart entry are left"
[[ -f "$setup_ini" ]] || fail "the uninstall removed the first installation"

# One privacy code per common folder, whichever of run.sh's installation and an install comes
# first; a second code only when asked for.
for order in runsh-first install-first; do
    h="$tmp/$order"
    mkdir -p "$h"
    if [[ "$order" == runsh-first ]]; then
        runsh_installation "$h" "$h/build/bin"
        install_into "$h" "$h/.local"
    else
        # A machine without GNOME Shell gets the module form, that of every GNOME Shell since 45.
        install_into "$h" "$h/.local" "$(fake_shell none)"
        extension_is "$h/.local/share/gnome-shell/extensions/wendrake@ostra.org" "$h/.local" 45 45 "no GNOME Shell"
        runsh_installation "$h" "$h/build/bin"
    fi
    first="$(ini_value "$h/build/bin/Configure/Wendrake.ini" PrivacyCode)"
    [[ -n "$first" ]] || fail "$order: no code"
    expect_eq "$(ini_value "$h/.local/lib/wendrake/Configure/Wendrake.ini" PrivacyCode)" "$first" "$order: code of the install"
    expect_eq "$(ini_value "$h/.local/lib/wendrake/Configure/SetUp.ini" PrivacyCode)" "$first" "$order: code of SetUp.ini"
done
h="$tmp/runsh-first"
# run.sh's installation names the README of the sources.
[[ "$(ini_value "$h/build/bin/Configure/SetUp.ini" WebSite)" == file://*/README.md ]] ||
    fail "run.sh's installation does not name the README"
first="$(ini_value "$h/build/bin/Configure/Wendrake.ini" PrivacyCode)"
env -i PATH="$PATH" HOME="$h" "$setup" "$h/third" --second-code >/dev/null || fail "--second-code"
[[ "$(ini_value "$h/third/Configure/Wendrake.ini" PrivacyCode)" != "$first" ]] || fail "--second-code gave the folder's code"
expect_eq "$(ini_value "$h/.local/share/Ostra/Wendrake/Common/Installation.ini" PrivacyCode)" "$first" "the folder's code after --second-code"

# A common folder with records but no code named (an installation made before the folder kept
# one) is refused; once that installation is run through make_installation.sh, its code is taken.
h="$tmp/earlier"
mkdir -p "$h"
runsh_installation "$h" "$h/build/bin"
folder="$h/.local/share/Ostra/Wendrake/Common"
rm "$folder/Installation.ini"
: >"$folder/Sessions.dat"
env -i PATH="$PATH" HOME="$h" "$setup" "$h/second" >"$tmp/refused.log" 2>&1 && fail "a second code over records of an unknown code"
grep -q -- "--second-code" "$tmp/refused.log" || fail "the refusal does not name --second-code"
[[ -e "$h/second/Configure" ]] && fail "a refused installation left its Configure folder"
runsh_installation "$h" "$h/build/bin"
runsh_installation "$h" "$h/second"
expect_eq "$(ini_value "$h/second/Configure/Wendrake.ini" PrivacyCode)" \
    "$(ini_value "$h/build/bin/Configure/Wendrake.ini" PrivacyCode)" "code taken from an earlier installation"
# The folder's code counts only when it is the user's own (or root's) file, not a link.
if ((EUID == 0)); then
    chown 65534 "$folder/Installation.ini"
    env -i PATH="$PATH" HOME="$h" "$setup" "$h/third" >/dev/null 2>&1 && fail "another user's Installation.ini was taken"
    chown 0 "$folder/Installation.ini"
fi
mv "$folder/Installation.ini" "$folder/real.ini"
ln -s real.ini "$folder/Installation.ini"
env -i PATH="$PATH" HOME="$h" "$setup" "$h/third" >/dev/null 2>&1 && fail "a linked Installation.ini was taken"
# A pipe in its place (a member of a shared folder's group can make one) is not opened: neither a
# new installation over the folder nor the rerun on the older one waits for a writer. The rerun,
# what an admin does when the file is gone, names the code again in a file.
rm "$folder/Installation.ini"
mkfifo "$folder/Installation.ini"
status=0
timeout 20 env -i PATH="$PATH" HOME="$h" "$setup" "$h/third" >"$tmp/fifo.log" 2>&1 || status=$?
expect_eq "$status" 1 "a new installation over a pipe in Installation.ini's place (124: it waited)"
grep -qF "ignored $folder/Installation.ini" "$tmp/fifo.log" || fail "the pipe in Installation.ini's place is not named"
status=0
timeout 20 env -i PATH="$PATH" HOME="$h" "$setup" "$h/build/bin" >/dev/null 2>&1 || status=$?
expect_eq "$status" 0 "the rerun on the older installation over a pipe in Installation.ini's place"
[[ -f "$folder/Installation.ini" && ! -p "$folder/Installation.ini" ]] || fail "the rerun did not name the code again"
env -i PATH="$PATH" HOME="$h" "$setup" "$h/third" >/dev/null || fail "a new installation after the rerun"
expect_eq "$(ini_value "$h/third/Configure/Wendrake.ini" PrivacyCode)" \
    "$(ini_value "$h/build/bin/Configure/Wendrake.ini" PrivacyCode)" "code taken after the rerun"
# The installation of a prefix, made from the sources before the install (the README's order for a
# group), names the README the install puts in the prefix, not the one of the sources.
env -i PATH="$PATH" HOME="$h" "$setup" "$h/prefix/lib/wendrake" >/dev/null || fail "an installation before the install"
expect_eq "$(ini_value "$h/prefix/lib/wendrake/Configure/SetUp.ini" WebSite)" \
    "file://$h/prefix/share/doc/wendrake/README.md" "the web page of an installation made before the install"

# Staged installs (a package being built): the entries name the final paths, and no privacy code
# is made on the building machine. For /usr/local the autostart entry goes where sessions read it.
stage="$tmp/stage"
install_into "$home" "/opt/wendrake" DESTDIR="$stage"
expect_eq "$(sed -n 's/^Exec=//p' "$stage/opt/wendrake/share/applications/wendrake-view.desktop")" \
    "\"/opt/wendrake/lib/wendrake/WendrakeView\"" "Exec of a staged entry"
# The log-on entry waits beside the programs for the post-install step, which the install names.
own="$stage/opt/wendrake/lib/wendrake/autostart.desktop"
expect_eq "$(sed -n 's/^Exec=//p' "$own")" "\"/opt/wendrake/lib/wendrake/Wendrake\"" "Exec of a staged log-on entry"
expect_eq "$(sed -n 's/^X-Wendrake-Entry=//p' "$own")" "/opt/wendrake/etc/xdg/autostart/wendrake.desktop" \
    "the place of a staged log-on entry"
[[ -e "$stage/opt/wendrake/etc" ]] && fail "a staged install put its log-on entry in place"
grep -qF -- "/opt/wendrake/lib/wendrake/make_installation.sh /opt/wendrake/lib/wendrake --common /var/lib/wendrake --group <group>" \
    "$tmp/install.log" || { cat "$tmp/install.log" >&2; fail "a staged install does not name the post-install step"; }
[[ -e "$stage/opt/wendrake/lib/wendrake/Configure" ]] && fail "a staged install made an installation"
expect_eq "$(readlink "$stage/opt/wendrake/bin/wendrake")" "../lib/wendrake/Wendrake" "a staged link"
grep -qxF "/opt/wendrake/lib/wendrake/Wendrake" <(cut -f3 "$stage/opt/wendrake/lib/wendrake/install_manifest.txt") ||
    fail "the staged manifest does not name the final paths"
install_into "$home" "/usr/local" DESTDIR="$stage"
expect_eq "$(sed -n 's/^Exec=//p' "$stage/usr/local/lib/wendrake/autostart.desktop")" \
    "\"/usr/local/lib/wendrake/Wendrake\"" "the autostart entry of /usr/local"
expect_eq "$(sed -n 's/^X-Wendrake-Entry=//p' "$stage/usr/local/lib/wendrake/autostart.desktop")" \
    "/etc/xdg/autostart/wendrake.desktop" "the place of the autostart entry of /usr/local"

# A shared installation: the privacy code readable by the group, the common folder writable by it.
group="$(id -gn)"
dir="$tmp/shared/lib/wendrake"
env -i PATH="$PATH" HOME="$home" "$setup" "$dir" --common "$tmp/shared/common" \
    --group "$group" >/dev/null || fail "make_installation.sh --group"
expect_eq "$(stat -c '%a %G' "$dir/Configure")" "750 $group" "mode of a shared Configure"
expect_eq "$(stat -c '%a %G' "$dir/Configure/SetUp.ini")" "640 $group" "mode of a shared SetUp.ini"
expect_eq "$(stat -c '%a %G' "$dir/Configure/Wendrake.ini")" "640 $group" "mode of a shared Wendrake.ini"
expect_eq "$(stat -c '%a %G' "$tmp/shared/common")" "2770 $group" "mode of a shared common folder"
expect_eq "$(stat -c '%a %G' "$tmp/shared/common/Installation.ini")" "640 $group" "mode of a shared Installation.ini"
expect_eq "$(ini_value "$dir/Configure/SetUp.ini" CommonFileLocation)" "$tmp/shared/common" "shared common folder"
env -i PATH="$PATH" HOME="$home" "$setup" relative >/dev/null 2>&1 &&
    fail "make_installation.sh took a relative folder"

((failures == 0)) || exit 1
echo "install test passed"
