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
elseif(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(autostart_dir "/etc/xdg/autostart")
else()
  set(autostart_dir "${CMAKE_INSTALL_PREFIX}/etc/xdg/autostart")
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
