# The product: 32-bit Windows, static, GUI subsystem, icon MAINICON.
enable_language(RC)
set(KESTRAVA_ART_DIR "" CACHE PATH "Folder with the generated res/ tree")
set(KESTRAVA_ICON "" CACHE FILEPATH "Generated program icon")

find_package(ZLIB REQUIRED)
target_link_libraries(kestrava_wire PUBLIC ZLIB::ZLIB)

file(GLOB PLATFORM_WIN32_SOURCES CONFIGURE_DEPENDS platform/win32/*.cpp platform/common/*.cpp)
add_library(platform_win32 STATIC ${PLATFORM_WIN32_SOURCES})
target_include_directories(platform_win32 PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(platform_win32 PUBLIC opengl32 gdi32 winmm ws2_32 user32)
# The log and the saved files open their files through platform/files.h.
target_link_libraries(kestrava_wire PUBLIC platform_win32)

# The resources: the icon (when the picture set made one), the manifest and the version.
set(KESTRAVA_ICON_LINE "")
set(KESTRAVA_RC_DEPENDS "")
if(KESTRAVA_ICON AND EXISTS "${KESTRAVA_ICON}")
  set(KESTRAVA_ICON_LINE "MAINICON ICON \"${KESTRAVA_ICON}\"")
  set(KESTRAVA_RC_DEPENDS ${KESTRAVA_ICON})
else()
  message(WARNING "No program icon at '${KESTRAVA_ICON}': Kestrava.exe is built without MAINICON")
endif()
set(KESTRAVA_DESCRIPTION "${PROJECT_DESCRIPTION}")
# The manifest's own version has four numbers.
set(KESTRAVA_VERSION4 "${PROJECT_VERSION}.0")
set(KESTRAVA_MANIFEST ${CMAKE_BINARY_DIR}/Kestrava.exe.manifest)
configure_file(packaging/win32/Kestrava.exe.manifest.in ${KESTRAVA_MANIFEST} @ONLY)
set(KESTRAVA_RC ${CMAKE_BINARY_DIR}/kestrava.rc)
configure_file(packaging/win32/kestrava.rc.in ${KESTRAVA_RC} @ONLY)
set_source_files_properties(${KESTRAVA_RC} PROPERTIES OBJECT_DEPENDS "${KESTRAVA_MANIFEST};${KESTRAVA_RC_DEPENDS}")

file(GLOB KESTRAVA_WIN32_MAIN_SOURCES CONFIGURE_DEPENDS platform/win32/main/*.cpp)
add_executable(Kestrava WIN32 ${KESTRAVA_WIN32_MAIN_SOURCES} ${KESTRAVA_RC})
# The core calls into the backend, never the other way, so the backend follows it once.
target_link_libraries(Kestrava PRIVATE kestrava_core platform_win32)
# No link time in the PE header (0 there): the same objects link to the same bytes.
target_link_options(Kestrava PRIVATE -static -static-libgcc -static-libstdc++ -mwindows -Wl,--no-insert-timestamp)
set_target_properties(Kestrava PROPERTIES OUTPUT_NAME Kestrava SUFFIX .exe)

if(KESTRAVA_ART_DIR)
  add_custom_command(TARGET Kestrava POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${KESTRAVA_ART_DIR} $<TARGET_FILE_DIR:Kestrava>/res)
endif()

# What players get: optimised (the cross build is RelWithDebInfo) and stripped, with a debuglink to
# the symbols kept beside it, so that a crash address from a player's machine can still be read
# (gdb finds release/Kestrava.exe.debug by the link). objcopy writes SOURCE_DATE_EPOCH, the commit's
# time, into both copies' PE headers, and the link's checksum is of a file that holds no folder path.
set(release ${CMAKE_BINARY_DIR}/release)
add_custom_command(TARGET Kestrava POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${release}
  COMMAND ${KESTRAVA_DATED} ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:Kestrava> ${release}/Kestrava.exe.debug
  COMMAND ${CMAKE_COMMAND} -E chdir ${release}
          ${KESTRAVA_DATED} ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=Kestrava.exe.debug $<TARGET_FILE:Kestrava> Kestrava.exe
  COMMENT "Stripping release/Kestrava.exe, its symbols in release/Kestrava.exe.debug")
