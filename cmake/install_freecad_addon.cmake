# Run by `cmake --install` (after install_begin.cmake): FreeCAD's add-on into the folder chosen
# there. FreeCAD reads it at its next start.
if(freecad_addon_dir)
  file(GLOB addon_files "${WENDRAKE_FREECAD_ADDON_SOURCE}/*.py")
  file(INSTALL DESTINATION "${freecad_addon_dir}" TYPE FILE PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
       FILES ${addon_files})
  message(STATUS "FreeCAD's add-on is in ${freecad_addon_dir}: FreeCAD counts per document from its next start")
endif()
