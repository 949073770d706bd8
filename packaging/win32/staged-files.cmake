# Run by `cpack` (CPACK_PRE_BUILD_SCRIPTS) once it has staged the installer's files, so that a
# rebuild gives the same installer. The installer keeps each file's time: every staged file and the
# settings file take the commit's time (SOURCE_DATE_EPOCH) instead of the copy's. The uninstaller's
# lists are written here in name order; cpack's own follow the order the folder lists its entries,
# which depends on the file system.
find_program(touch touch REQUIRED)
execute_process(COMMAND find ${CPACK_TEMPORARY_INSTALL_DIRECTORY} ${KESTRAVA_NSIS_INI}
                        -exec ${touch} -h -d @${KESTRAVA_SOURCE_DATE_EPOCH} {} +
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "could not set the staged files' times (${result})")
endif()

file(GLOB_RECURSE staged RELATIVE ${CPACK_TEMPORARY_INSTALL_DIRECTORY} LIST_DIRECTORIES true
     ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*)
list(SORT staged)
set(files "")
set(folders "")
foreach(path IN LISTS staged)
  string(REPLACE "/" "\\" name "${path}")
  if(IS_DIRECTORY ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${path})
    # A folder after the folders it holds.
    string(PREPEND folders "  RMDir \"$INSTDIR\\${name}\"\n")
  else()
    string(APPEND files "  Delete \"$INSTDIR\\${name}\"\n")
  endif()
endforeach()
set(CPACK_NSIS_DELETE_FILES "${files}")
set(CPACK_NSIS_DELETE_DIRECTORIES "${folders}")
