# Run by `cmake --install` before anything is installed: where the timer's log-on entry and
# FreeCAD's add-on go, and the folders this install creates (its uninstall removes them again when
# they are left empty).

# A prefix in the user's home is a per-user install: the session reads autostart entries from
# ~/.config/autostart, not from <prefix>/etc/xdg.
string(FIND "${CMAKE_INSTALL_PREFIX}/" "$ENV{HOME}/" home_at)
set(per_user FALSE)
if("$ENV{DESTDIR}" STREQUAL "" AND NOT "$ENV{HOME}" STREQUAL "" AND home_at EQUAL 0)
  set(per_user TRUE)
endif()
# The user's folder $XDG_<kind>_HOME, else the default under HOME.
function(wendrake_xdg_home kind default out)
  if(NOT "$ENV{XDG_${kind}_HOME}" STREQUAL "")
    set(${out} "$ENV{XDG_${kind}_HOME}" PARENT_SCOPE)
  else()
    set(${out} "$ENV{HOME}/${default}" PARENT_SCOPE)
  endif()
endfunction()
if(WENDRAKE_AUTOSTART_DIR)
  set(autostart_dir "${WENDRAKE_AUTOSTART_DIR}")
elseif(per_user)
  wendrake_xdg_home(CONFIG .config config_home)
  set(autostart_dir "${config_home}/autostart")
elseif(CMAKE_INSTALL_PREFIX STREQUAL "/usr" OR CMAKE_INSTALL_PREFIX STREQUAL "/usr/local")
  # Sessions read autostart entries from /etc/xdg only (XDG_CONFIG_DIRS), never from /usr/local/etc.
  set(autostart_dir "/etc/xdg/autostart")
else()
  set(autostart_dir "${CMAKE_INSTALL_PREFIX}/etc/xdg/autostart")
  message(STATUS "The timer's autostart entry is in ${autostart_dir}, which sessions do not read: "
                 "configure with -DWENDRAKE_AUTOSTART_DIR=/etc/xdg/autostart for it to start at log-on")
endif()

# FreeCAD's add-on: FreeCAD 0.20 runs the InitGui.py of each folder in the user's Mod folder
# (under $XDG_DATA_HOME/FreeCAD) and, for every user, the init_gui module of each "freecad.<name>"
# package on Python's path (its own Mod folder belongs to its package).
set(freecad_addon_dir "")
if(WENDRAKE_FREECAD_ADDON_DIR)
  set(freecad_addon_dir "${WENDRAKE_FREECAD_ADDON_DIR}")
elseif(per_user)
  wendrake_xdg_home(DATA .local/share data_home)
  set(freecad_addon_dir "${data_home}/FreeCAD/Mod/Wendrake")
elseif(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(freecad_addon_dir "/usr/lib/python3/dist-packages/freecad/wendrake")
elseif(CMAKE_INSTALL_PREFIX STREQUAL "/usr/local")
  # Debian's Python reads /usr/local/lib/python3.X/dist-packages, named by its version.
  execute_process(COMMAND python3 -c "import sys; print('%d.%d' % sys.version_info[:2])"
                  OUTPUT_VARIABLE python_version OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE python_found)
  if(python_found EQUAL 0 AND python_version MATCHES "^3\\.[0-9]+$")
    set(freecad_addon_dir "/usr/local/lib/python${python_version}/dist-packages/freecad/wendrake")
  else()
    message(STATUS "No python3 found: FreeCAD's add-on is not installed")
  endif()
else()
  message(STATUS "FreeCAD reads no add-on from ${CMAKE_INSTALL_PREFIX}: configure with "
                 "-DWENDRAKE_FREECAD_ADDON_DIR=<folder> for FreeCAD's time per document")
endif()

# The GNOME Shell extension: where GNOME Shell looks for it. A per-user install puts it in the
# user's data folder; another prefix in <prefix>/share, which GNOME Shell reads for /usr and
# /usr/local (XDG_DATA_DIRS). make_installation.sh turns it on (gnome_extension.sh).
set(wendrake_gnome_uuid "wendrake@ostra.org")
if(per_user)
  wendrake_xdg_home(DATA .local/share data_home)
  set(wendrake_gnome_dir "${data_home}/gnome-shell/extensions/${wendrake_gnome_uuid}")
else()
  set(wendrake_gnome_dir "${CMAKE_INSTALL_PREFIX}/share/gnome-shell/extensions/${wendrake_gnome_uuid}")
  if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr" AND NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr/local")
    message(STATUS "The GNOME Shell extension is in ${wendrake_gnome_dir}, which GNOME Shell reads only when "
                   "${CMAKE_INSTALL_PREFIX}/share is in XDG_DATA_DIRS")
  endif()
endif()

# A staged install's folders are the package manager's.
set(wendrake_new_dirs "")
if("$ENV{DESTDIR}" STREQUAL "")
  foreach(sub bin lib/wendrake share/doc/wendrake share/applications share/icons/hicolor/scalable/apps)
    list(APPEND wendrake_folders "${CMAKE_INSTALL_PREFIX}/${sub}")
  endforeach()
  list(APPEND wendrake_folders "${autostart_dir}" "${wendrake_gnome_dir}")
  if(freecad_addon_dir)
    list(APPEND wendrake_folders "${freecad_addon_dir}")
  endif()
  foreach(folder IN LISTS wendrake_folders)
    while(NOT IS_DIRECTORY "${folder}" AND NOT folder STREQUAL "/" AND NOT folder STREQUAL "")
      list(APPEND wendrake_new_dirs "${folder}")
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES wendrake_new_dirs)
endif()
