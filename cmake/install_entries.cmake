# Run by `cmake --install` (after install_begin.cmake and the files): writes the desktop entries with
# the installed programs' absolute paths and creates the installation (privacy code, common folder)
# unless one is there already, which also puts the timer's log-on entry in place.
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

# Staged per destination, so two installs from one build folder do not share a file.
string(MD5 stage_key "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(stage "${WENDRAKE_STAGE_DIR}/${stage_key}")
wendrake_desktop_exec("${wendrake_dir}/WendrakeView" WENDRAKE_EXEC)
configure_file("${WENDRAKE_CMAKE_DIR}/wendrake-view.desktop.in" "${stage}/wendrake-view.desktop" @ONLY)
wendrake_desktop_exec("${wendrake_dir}/Wendrake" WENDRAKE_EXEC)
# The installation's own log-on entry, beside its programs: autostart.sh puts it in the session's
# autostart folder (the post-install step for a staged install), naming this installation.
set(entry "${autostart_dir}/wendrake.desktop")
string(REPLACE "\\" "\\\\" WENDRAKE_INSTALLATION "${wendrake_dir}")
string(REPLACE "\\" "\\\\" WENDRAKE_ENTRY "${entry}")
configure_file("${WENDRAKE_CMAKE_DIR}/wendrake-autostart.desktop.in" "${stage}/autostart.desktop" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES "${stage}/wendrake-view.desktop")
file(INSTALL DESTINATION "${wendrake_dir}" TYPE FILE FILES "${stage}/autostart.desktop")

# The manifest of this install, kept beside the programs for uninstall.sh: each file with its
# checksum and each link with its target, so that a file another install has replaced since stays;
# the log-on entry, which autostart.sh releases; the folders this install created. Paths are the
# installed ones (without DESTDIR). Files and folders an earlier install into this prefix put
# there and this one did not stay listed while they are there.
set(manifest_file "$ENV{DESTDIR}${wendrake_dir}/install_manifest.txt")
set(manifest "autostart\t-\t${entry}\n")
set(listed "${entry}")
foreach(folder IN LISTS wendrake_new_dirs)
  list(APPEND listed "${folder}")
  string(APPEND manifest "dir\t-\t${folder}\n")
endforeach()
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
  # The post-install step the README gives a package, which also puts the log-on entry in place.
  message(STATUS "Post-install step on the target machine, as root, with the group of the programs' users "
                 "and a common folder outside any home: ${wendrake_dir}/make_installation.sh ${wendrake_dir} "
                 "--common /var/lib/wendrake --group <group>")
endif()
