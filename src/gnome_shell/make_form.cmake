# Writes one form of the GNOME Shell extension into FOLDER: extension.js from the form's file
# (TEMPLATE) with the shared code (SHARED) in place of its marker line, and metadata.json
# (METADATA) naming the GNOME Shell versions of the form (VERSIONS, a list).
#   cmake -DTEMPLATE=... -DSHARED=... -DMETADATA=... -DVERSIONS=45,46 -DFOLDER=... -P make_form.cmake
foreach(name TEMPLATE SHARED METADATA VERSIONS FOLDER)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "make_form.cmake: ${name} is not given")
  endif()
endforeach()
file(READ "${TEMPLATE}" template)
file(READ "${SHARED}" shared)
set(marker "// @FOCUSED_WINDOW@\n")
string(FIND "${template}" "${marker}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${TEMPLATE} has no line \"// @FOCUSED_WINDOW@\"")
endif()
string(REPLACE "${marker}" "${shared}" script "${template}")
string(REPLACE "," "\", \"" SHELL_VERSIONS "\"${VERSIONS}\"")
file(MAKE_DIRECTORY "${FOLDER}")
file(WRITE "${FOLDER}/extension.js" "${script}")
configure_file("${METADATA}" "${FOLDER}/metadata.json" @ONLY)
