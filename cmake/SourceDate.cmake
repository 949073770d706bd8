# The release's time stamps (the packages' file times, the changelog's and the release's dates, the
# installer's files) are the commit's time, not the build's: the same commit built in another folder
# at another time gives the same bytes. SOURCE_DATE_EPOCH from the environment wins; without git (an
# unpacked source archive) the time of this tree's top CMakeLists.txt stands in for the commit's.
# Worked out when configuring: a build configured before a new commit keeps the older time.
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(KESTRAVA_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
elseif(KESTRAVA_SOURCE_DATE_EPOCH)
  # Given by the build that configures this one (the cross build of Kestrava.exe).
else()
  execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE KESTRAVA_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE git_result ERROR_QUIET)
  if(NOT git_result EQUAL 0 OR NOT KESTRAVA_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    file(TIMESTAMP ${CMAKE_SOURCE_DIR}/CMakeLists.txt KESTRAVA_SOURCE_DATE_EPOCH "%s" UTC)
    message(STATUS "No commit time from git: time stamps from CMakeLists.txt (${KESTRAVA_SOURCE_DATE_EPOCH})")
  endif()
endif()
if(NOT KESTRAVA_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH must be seconds since 1970, not '${KESTRAVA_SOURCE_DATE_EPOCH}'")
endif()
# string(TIMESTAMP) and the tools run while configuring read it from the environment; the build's
# own commands get it through KESTRAVA_DATED (cmake -E env).
set(ENV{SOURCE_DATE_EPOCH} ${KESTRAVA_SOURCE_DATE_EPOCH})
set(KESTRAVA_DATED ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${KESTRAVA_SOURCE_DATE_EPOCH})
message(STATUS "SOURCE_DATE_EPOCH: ${KESTRAVA_SOURCE_DATE_EPOCH}")

# Neither folder's path goes into the code (__FILE__) or the debug information: the source folder
# reads as ".", and so does the build folder (the compiler's working folder), which may lie inside
# it; the compiler takes the last map that matches, so the build folder's comes second.
if(NOT MSVC)
  add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
endif()
