# Installation: the programs with their Configure/ folder in <prefix>/lib/wendrake, links to them
# on PATH (<prefix>/bin/wendrake, wendrake-view), a menu entry for the viewer and a log-on (XDG
# autostart) entry for the timer with their icons, FreeCAD's add-on, and a manifest with an
# uninstall script. The
# prefix may be given at install time (cmake --install build --prefix ...), so the paths are
# worked out then, in install_entries.cmake.
set(WENDRAKE_AUTOSTART_DIR "" CACHE PATH
    "Folder for the timer's autostart entry; empty: ~/.config/autostart for a prefix in HOME, /etc/xdg/autostart for /usr and /usr/local, else <prefix>/etc/xdg/autostart")
option(WENDRAKE_INSTALL_STRIP
       "Install the programs without their debug information (off for packaging tools that split it off themselves)" ON)

set(WENDRAKE_FREECAD_ADDON_DIR "" CACHE PATH
    "Folder for the FreeCAD add-on; empty: the user's FreeCAD Mod folder for a prefix in HOME, FreeCAD's add-on packages in Python's folders for /usr and /usr/local, else none")
install(CODE "set(WENDRAKE_AUTOSTART_DIR \"${WENDRAKE_AUTOSTART_DIR}\")
set(WENDRAKE_FREECAD_ADDON_DIR \"${WENDRAKE_FREECAD_ADDON_DIR}\")" COMPONENT Wendrake)
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install_begin.cmake COMPONENT Wendrake)
if(WENDRAKE_INSTALL_STRIP)
  # As `cmake --install --strip` does; an explicit CMAKE_INSTALL_DO_STRIP still decides.
  install(CODE "if(NOT DEFINED CMAKE_INSTALL_DO_STRIP)
  set(CMAKE_INSTALL_DO_STRIP 1)
endif()" COMPONENT Wendrake)
endif()
install(TARGETS Wendrake WendrakeView RUNTIME DESTINATION lib/wendrake COMPONENT Wendrake)
# The help pages and their pictures lie in Help/ beside the programs, in the build folder too
# (copied at every build, so a new or changed page reaches the tests and build/bin).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Help DESTINATION lib/wendrake COMPONENT Wendrake)
add_custom_target(wendrake_help ALL COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/Help
                                            ${CMAKE_BINARY_DIR}/bin/Help)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/tools/make_installation.sh ${CMAKE_SOURCE_DIR}/tools/uninstall.sh
                 ${CMAKE_SOURCE_DIR}/tools/autostart.sh ${CMAKE_SOURCE_DIR}/tools/gnome_extension.sh
        DESTINATION lib/wendrake COMPONENT Wendrake)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/src/viewer/Styles DESTINATION lib/wendrake COMPONENT Wendrake)
# The viewer's "Visit Wendrake Web Site" opens it (make_installation.sh names it in [Links]), so it
# is installed before the installation is made below.
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION share/doc/wendrake COMPONENT Wendrake)
# Relative links, so that they hold in a staged (DESTDIR) tree too; the programs find their
# Configure/ folder through their own resolved path.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-links)
file(CREATE_LINK ../lib/wendrake/Wendrake ${CMAKE_BINARY_DIR}/install-links/wendrake SYMBOLIC)
file(CREATE_LINK ../lib/wendrake/WendrakeView ${CMAKE_BINARY_DIR}/install-links/wendrake-view SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/install-links/wendrake ${CMAKE_BINARY_DIR}/install-links/wendrake-view
        DESTINATION bin COMPONENT Wendrake)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/wendrake.svg ${CMAKE_CURRENT_LIST_DIR}/icons/wendrake-view.svg
        DESTINATION share/icons/hicolor/scalable/apps COMPONENT Wendrake)
# FreeCAD's add-on, in the folder install_begin.cmake chose; listed in the manifest as the rest.
install(CODE "set(WENDRAKE_FREECAD_ADDON_SOURCE \"${CMAKE_SOURCE_DIR}/src/freecad_addon/Wendrake\")"
        COMPONENT Wendrake)
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install_freecad_addon.cmake COMPONENT Wendrake)
# The GNOME Shell extension's two forms, beside the programs: gnome_extension.sh (run by
# make_installation.sh, and so by a package's post-install step) puts the one for the GNOME Shell
# it finds in the folder install_begin.cmake chose.
install(DIRECTORY ${CMAKE_BINARY_DIR}/gnome-shell DESTINATION lib/wendrake COMPONENT Wendrake)
install(CODE "set(WENDRAKE_CMAKE_DIR \"${CMAKE_CURRENT_LIST_DIR}\")
set(WENDRAKE_STAGE_DIR \"${CMAKE_BINARY_DIR}/install-entries\")" COMPONENT Wendrake)
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install_entries.cmake COMPONENT Wendrake)

if(WENDRAKE_TESTS)
  add_test(NAME InstallTest.InstallsProgramsEntriesAndInstallation
           COMMAND ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(InstallTest.InstallsProgramsEntriesAndInstallation PROPERTIES TIMEOUT 180)
  add_test(NAME InstallTest.PackageServesTheUsersOfItsGroup
           COMMAND ${CMAKE_SOURCE_DIR}/tests/install/package_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(InstallTest.PackageServesTheUsersOfItsGroup PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
  add_test(NAME InstallTest.TwoInstallsInAHomeStartOneTimerAtLogOn
           COMMAND ${CMAKE_SOURCE_DIR}/tests/install/side_by_side_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(InstallTest.TwoInstallsInAHomeStartOneTimerAtLogOn PROPERTIES TIMEOUT 180)
  add_test(NAME InstallTest.SystemInstallAndPackageStartOneTimerAtLogOn
           COMMAND ${CMAKE_SOURCE_DIR}/tests/install/system_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(InstallTest.SystemInstallAndPackageStartOneTimerAtLogOn
                       PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
  add_test(NAME InstallTest.RunShCountsPackagesWithPendingTriggersAndWaitsForTheLock
           COMMAND ${CMAKE_SOURCE_DIR}/tests/install/packages_test.sh)
  set_tests_properties(InstallTest.RunShCountsPackagesWithPendingTriggersAndWaitsForTheLock PROPERTIES TIMEOUT 60)
endif()
