# Installation: the programs with their Configure/ folder in <prefix>/lib/wendrake, a menu entry
# for the viewer and a log-on (XDG autostart) entry for the timer. The prefix may be given at
# install time (cmake --install build --prefix ...), so the paths are worked out then, in
# install_entries.cmake.
set(WENDRAKE_AUTOSTART_DIR "" CACHE PATH
    "Folder for the timer's autostart entry; empty: ~/.config/autostart for a prefix in HOME, else <prefix>/etc/xdg/autostart")

install(TARGETS Wendrake WendrakeView RUNTIME DESTINATION lib/wendrake COMPONENT Wendrake)
# The help pages lie in Help/ beside the programs, in the build folder too.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Help DESTINATION lib/wendrake COMPONENT Wendrake)
file(COPY ${CMAKE_SOURCE_DIR}/Help DESTINATION ${CMAKE_BINARY_DIR}/bin)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/tools/make_installation.sh DESTINATION lib/wendrake COMPONENT Wendrake)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/src/viewer/Styles DESTINATION lib/wendrake COMPONENT Wendrake)
install(CODE "set(WENDRAKE_CMAKE_DIR \"${CMAKE_CURRENT_LIST_DIR}\")
set(WENDRAKE_STAGE_DIR \"${CMAKE_BINARY_DIR}/install-entries\")
set(WENDRAKE_AUTOSTART_DIR \"${WENDRAKE_AUTOSTART_DIR}\")" COMPONENT Wendrake)
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install_entries.cmake COMPONENT Wendrake)

if(WENDRAKE_TESTS)
  add_test(NAME InstallTest.InstallsProgramsEntriesAndInstallation
           COMMAND ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(InstallTest.InstallsProgramsEntriesAndInstallation PROPERTIES TIMEOUT 120)
endif()
