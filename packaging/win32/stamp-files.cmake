# Run by `cpack` (CPACK_PRE_BUILD_SCRIPTS) once it has staged the installer's files: the installer
# keeps each file's time, so every staged file and the settings file take the commit's time
# (SOURCE_DATE_EPOCH) instead of the copy's, and a rebuild gives the same installer.
find_program(touch touch REQUIRED)
execute_process(COMMAND find ${CPACK_TEMPORARY_INSTALL_DIRECTORY} ${KESTRAVA_NSIS_INI}
                        -exec ${touch} -h -d @${KESTRAVA_SOURCE_DATE_EPOCH} {} +
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "could not set the staged files' times (${result})")
endif()
