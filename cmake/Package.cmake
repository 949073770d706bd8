# What players get: Kestrava-win32.zip from the normal build, and `cmake --install` for Linux
# (the client, its pictures and a launcher that runs it in the player's data folder).
# Included from cmake/Linux.cmake after the targets are defined.

# ---- Linux: PREFIX/bin/kestrava (launcher), PREFIX/libexec/kestrava/kestrava, PREFIX/share/kestrava ----
install(TARGETS kestrava RUNTIME DESTINATION libexec/kestrava)
install(PROGRAMS packaging/kestrava-launcher.sh DESTINATION bin RENAME kestrava)
install(FILES packaging/kestrava.ini DESTINATION share/kestrava)
install(DIRECTORY ${CMAKE_BINARY_DIR}/res/stars ${CMAKE_BINARY_DIR}/res/window DESTINATION share/kestrava/res)

# ---- Windows: Kestrava.exe (the stripped release copy), res\, kestrava.ini and README.txt at the
# top of the archive; SHA256SUMS beside it ----
if(KESTRAVA_EXE AND TARGET kestrava_win32)
  set(KESTRAVA_ZIP ${CMAKE_BINARY_DIR}/Kestrava-win32.zip)
  set(stage ${CMAKE_BINARY_DIR}/package-win32)
  # Windows line ends for the two texts a player opens in Notepad.
  file(READ packaging/kestrava.ini ini_text)
  file(READ packaging/README.txt readme_text)
  string(REPLACE "\n" "\r\n" ini_text "${ini_text}")
  string(REPLACE "\n" "\r\n" readme_text "${readme_text}")
  file(WRITE ${CMAKE_BINARY_DIR}/package-texts/kestrava.ini "${ini_text}")
  file(WRITE ${CMAKE_BINARY_DIR}/package-texts/README.txt "${readme_text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS packaging/kestrava.ini packaging/README.txt)
  # Made again on every build, like Kestrava.exe itself: the cross build always runs.
  add_custom_target(win32_zip ALL
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/res
    COMMAND ${CMAKE_COMMAND} -E copy ${KESTRAVA_RELEASE_EXE} ${stage}/Kestrava.exe
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_BINARY_DIR}/res/stars ${stage}/res/stars
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_BINARY_DIR}/res/window ${stage}/res/window
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/package-texts/kestrava.ini ${CMAKE_BINARY_DIR}/package-texts/README.txt ${stage}
    COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E tar cf ${KESTRAVA_ZIP} --format=zip Kestrava.exe res kestrava.ini README.txt
    # In the format of sha256sum, so that `sha256sum -c SHA256SUMS` checks a download.
    COMMAND ${CMAKE_COMMAND} -E sha256sum Kestrava-win32.zip > SHA256SUMS
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    BYPRODUCTS ${KESTRAVA_ZIP} ${CMAKE_BINARY_DIR}/SHA256SUMS
    COMMENT "Packing Kestrava-win32.zip")
  add_dependencies(win32_zip kestrava_win32 art)
endif()
