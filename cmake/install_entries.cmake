# Run by `cmake --install`: writes the desktop entries with the installed programs' absolute paths
# and creates the installation (privacy code, common folder) unless one is there already.
set(wendrake_dir "${CMAKE_INSTALL_PREFIX}/lib/wendrake")

# Exec= of a desktop entry: the path quoted, with the characters the quoting reserves escaped once
# for the quoting and once more for the string value.
function(wendrake_desktop_exec path out)
  if(path MATCHES "[\n\r\t]")
    message(FATAL_ERROR "The install prefix holds a line break or tab: ${path}")
  endif()
  string(REPLACE "\\" "\\\\\\\\" v "${path}")
  string(REPLACE "\"" "\\\\\"" v "${v}")
  string(REPLACE "`" "\\\\`" v "${v}")
  string(REPLACE "$" "\\\\$" v "${v}")
  string(REPLACE "%" "%%" v "${v}")
  set(${out} "\"${v}\"" PARENT_SCOPE)
endfunction()

# A prefix in the user's home is a per-user install: the session reads autostart entries from
# ~/.config/autostart, not from <prefix>/etc/xdg.
string(FIND "${CMAKE_INSTALL_PREFIX}/" "$ENV{HOME}/" home_at)
if(WENDRAKE_AUTOSTART_DIR)
  set(autostart_dir "${WENDRAKE_AUTOSTART_DIR}")
elseif("$ENV{DESTDIR}" STREQUAL "" AND NOT "$ENV{HOME}" STREQUAL "" AND home_at EQUAL 0)
  if(NOT "$ENV{XDG_CONFIG_HOME}" STREQUAL "")
    set(autostart_dir "$ENV{XDG_CONFIG_HOME}/autostart")
  else()
    set(autostart_dir "$ENV{HOME}/.config/autostart")
  endif()
elseif(CMAKE_INSTALL_PREFIX STREQUAL "/usr" OR CMAKE_INSTALL_PREFIX STREQUAL "/usr/local")
  # Sessions read autostart entries from /etc/xdg only (XDG_CONFIG_DIRS), never from /usr/local/etc.
  set(autostart_dir "/etc/xdg/autostart")
else()
  set(autostart_dir "${CMAKE_INSTALL_PREFIX}/etc/xdg/autostart")
  message(STATUS "The timer's autostart entry is in ${autostart_dir}, which sessions do not read: "
                 "configure with -DWENDRAKE_AUTOSTART_DIR=/etc/xdg/autostart for it to start at log-on")
endif()

# Staged per destination, so two installs from one build folder do not share a file.
string(MD5 stage_key "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(stage "${WENDRAKE_STAGE_DIR}/${stage_key}")
wendrake_desktop_exec("${wendrake_dir}/WendrakeView" WENDRAKE_EXEC)
configure_file("${WENDRAKE_CMAKE_DIR}/wendrake-view.desktop.in" "${stage}/wendrake-view.desktop" @ONLY)
wendrake_desktop_exec("${wendrake_dir}/Wendrake" WENDRAKE_EXEC)
configure_file("${WENDRAKE_CMAKE_DIR}/wendrake-autostart.desktop.in" "${stage}/wendrake.desktop" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES "${stage}/wendrake-view.desktop")
file(INSTALL DESTINATION "${autostart_dir}" TYPE FILE FILES "${stage}/wendrake.desktop")

# The manifest of this install, kept beside the programs for uninstall.sh: each file with its
# checksum and each link with its target, so that a file another install has replaced since stays.
# Paths are the installed ones (without DESTDIR). Files an earlier install into this prefix put
# there and this one did not stay listed while they are there.
set(manifest_file "$ENV{DESTDIR}${wendrake_dir}/install_manifest.txt")
set(manifest "")
set(listed "")
set(installed_files ${CMAKE_INSTALL_MANIFEST_FILES})
list(REMOVE_DUPLICATES installed_files)
# CMake lists the installed files without DESTDIR.
foreach(path IN LISTS installed_files)
  list(APPEND listed "${path}")
  if(IS_SYMLINK "$ENV{DESTDIR}${path}")
    file(READ_SYMLINK "$ENV{DESTDIR}${path}" target)
    string(APPEND manifest "link\t${target}\t${path}\n")
  else()
    file(SHA256 "$ENV{DESTDIR}${path}" sum)
    string(APPEND manifest "file\t${sum}\t${path}\n")
  endif()
endforeach()
if(EXISTS "${manifest_file}")
  file(STRINGS "${manifest_file}" earlier)
  foreach(line IN LISTS earlier)
    if(line MATCHES "^[a-z]+\t[^\t]*\t(.+)$")
      set(path "${CMAKE_MATCH_1}")
      list(FIND listed "${path}" at)
      if(at EQUAL -1 AND (EXISTS "$ENV{DESTDIR}${path}" OR IS_SYMLINK "$ENV{DESTDIR}${path}"))
        string(APPEND manifest "${line}\n")
      endif()
    endif()
  endforeach()
endif()
file(WRITE "${manifest_file}" "${manifest}")

# The installation holds a privacy code of its own, so it is made where the programs run: a
# staged install (DESTDIR) leaves it to the first start of make_installation.sh there.
if("$ENV{DESTDIR}" STREQUAL "")
  execute_process(COMMAND "${wendrake_dir}/make_installation.sh" "${wendrake_dir}" RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "Could not create the installation in ${wendrake_dir}/Configure")
  endif()
else()
  message(STATUS "Create the installation on the target machine: ${wendrake_dir}/make_installation.sh ${wendrake_dir}")
endif()
