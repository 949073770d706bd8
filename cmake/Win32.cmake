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

# windres refuses a script without resources, so the icon script exists only with the icon.
set(KESTRAVA_RC "")
if(KESTRAVA_ICON AND EXISTS "${KESTRAVA_ICON}")
  set(KESTRAVA_RC ${CMAKE_BINARY_DIR}/kestrava.rc)
  file(WRITE ${KESTRAVA_RC} "MAINICON ICON \"${KESTRAVA_ICON}\"\n")
  set_source_files_properties(${KESTRAVA_RC} PROPERTIES OBJECT_DEPENDS ${KESTRAVA_ICON})
else()
  message(WARNING "No program icon at '${KESTRAVA_ICON}': Kestrava.exe is built without MAINICON")
endif()

file(GLOB KESTRAVA_WIN32_MAIN_SOURCES CONFIGURE_DEPENDS platform/win32/main/*.cpp)
add_executable(Kestrava WIN32 ${KESTRAVA_WIN32_MAIN_SOURCES} ${KESTRAVA_RC})
# The core calls into the backend, never the other way, so the backend follows it once.
target_link_libraries(Kestrava PRIVATE kestrava_core platform_win32)
target_link_options(Kestrava PRIVATE -static -static-libgcc -static-libstdc++ -mwindows)
set_target_properties(Kestrava PROPERTIES OUTPUT_NAME Kestrava SUFFIX .exe)

if(KESTRAVA_ART_DIR)
  add_custom_command(TARGET Kestrava POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${KESTRAVA_ART_DIR} $<TARGET_FILE_DIR:Kestrava>/res)
endif()
