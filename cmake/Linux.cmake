# Native Linux build: the stand-in client, the development server, tools, tests and benchmarks.
find_package(ZLIB REQUIRED)
find_package(OpenGL REQUIRED)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(OSMESA REQUIRED IMPORTED_TARGET osmesa)

target_link_libraries(kestrava_wire PUBLIC ZLIB::ZLIB Threads::Threads)

# The font every Linux backend renders its glyphs from (Arial-metric sans-serif, bold).
set(KESTRAVA_FONT_FILE "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf" CACHE FILEPATH "Bold sans-serif font")
# The message boxes' text, regular as a system's message font is.
set(KESTRAVA_BOX_FONT_FILE "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf" CACHE FILEPATH "Regular sans-serif font")

# POSIX sockets and the Windows-1251 tables, shared by the SDL and offscreen backends and the server.
file(GLOB PLATFORM_POSIX_SOURCES CONFIGURE_DEPENDS platform/posix/*.cpp platform/common/*.cpp)
add_library(platform_posix STATIC ${PLATFORM_POSIX_SOURCES})
target_include_directories(platform_posix PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(platform_posix PUBLIC Threads::Threads)
# The log and the saved files open their files through platform/files.h.
target_link_libraries(kestrava_wire PUBLIC platform_posix)

# FreeType glyph lists and the drawn edit field, for the backends that draw their own controls.
file(GLOB PLATFORM_GLYPHS_SOURCES CONFIGURE_DEPENDS platform/glyphs/*.cpp platform/editfield/*.cpp)
add_library(platform_glyphs STATIC ${PLATFORM_GLYPHS_SOURCES})
# No GL library here: the gl* symbols come from each backend's own library (libGL for SDL, libOSMesa
# offscreen). A libOpenGL linked ahead of libOSMesa would take every call and drop it without a GLX context.
target_link_libraries(platform_glyphs PUBLIC platform_posix PkgConfig::FREETYPE)
target_compile_definitions(platform_glyphs PUBLIC KESTRAVA_FONT_FILE="${KESTRAVA_FONT_FILE}"
  KESTRAVA_BOX_FONT_FILE="${KESTRAVA_BOX_FONT_FILE}")

file(GLOB PLATFORM_SDL_SOURCES CONFIGURE_DEPENDS platform/sdl/*.cpp)
add_library(platform_sdl STATIC ${PLATFORM_SDL_SOURCES})
# Xlib only for the backend's X error handler; SDL draws and reads events through its own Xlib calls.
find_package(X11 REQUIRED)
target_link_libraries(platform_sdl PUBLIC platform_glyphs PkgConfig::SDL2 OpenGL::GL X11::X11)

file(GLOB PLATFORM_OFFSCREEN_SOURCES CONFIGURE_DEPENDS platform/offscreen/*.cpp)
add_library(platform_offscreen STATIC ${PLATFORM_OFFSCREEN_SOURCES})
target_link_libraries(platform_offscreen PUBLIC platform_glyphs PkgConfig::OSMESA)

# The picture set is generated, never committed: same output on every run.
file(GLOB MAKEART_SOURCES CONFIGURE_DEPENDS tools/makeart/*.cpp)
add_executable(makeart ${MAKEART_SOURCES})
target_link_libraries(makeart PRIVATE PkgConfig::FREETYPE ZLIB::ZLIB)
target_compile_definitions(makeart PRIVATE KESTRAVA_FONT_FILE="${KESTRAVA_FONT_FILE}")
set(KESTRAVA_ART_STAMP ${CMAKE_BINARY_DIR}/res/.stamp)
add_custom_command(OUTPUT ${KESTRAVA_ART_STAMP}
  COMMAND makeart ${CMAKE_BINARY_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${KESTRAVA_ART_STAMP}
  DEPENDS makeart
  COMMENT "Drawing the picture set into res/")
add_custom_target(art ALL DEPENDS ${KESTRAVA_ART_STAMP})

file(GLOB KESTRAVA_MAIN_SOURCES CONFIGURE_DEPENDS platform/sdl/main/*.cpp)
add_executable(kestrava ${KESTRAVA_MAIN_SOURCES})
target_link_libraries(kestrava PRIVATE kestrava_core platform_sdl)
add_dependencies(kestrava art)

file(GLOB SERVER_SOURCES CONFIGURE_DEPENDS server/*.cpp)
# An object library, not a static one: the handler files register themselves and nothing calls
# into them, so an archive member would be left out of the link. The fuzz target of one
# connection links it too. The server links nothing of the client's drawing, dialogs or world model.
add_library(kestrava_server_objects OBJECT ${SERVER_SOURCES})
target_link_libraries(kestrava_server_objects PUBLIC kestrava_wire platform_posix)
if(KESTRAVA_LOCK_CHECKS)
  target_compile_options(kestrava_server_objects PRIVATE ${KESTRAVA_LOCK_CHECKS})
endif()
add_executable(kestrava-server server/main/main.cpp)
target_link_libraries(kestrava-server PRIVATE kestrava_server_objects)

# The real product, cross-compiled in a build tree of its own with the mingw-w64 toolchain.
if(KESTRAVA_WIN32 AND NOT KESTRAVA_SANITIZE AND NOT KESTRAVA_TSAN AND NOT KESTRAVA_FUZZ)
  find_program(MINGW_CXX i686-w64-mingw32-g++-posix)
  if(MINGW_CXX)
    include(ExternalProject)
    ExternalProject_Add(kestrava_win32
      SOURCE_DIR ${CMAKE_SOURCE_DIR}
      BINARY_DIR ${CMAKE_BINARY_DIR}/win32
      CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-i686.cmake
                 -DCMAKE_BUILD_TYPE=RelWithDebInfo
                 -DKESTRAVA_ART_DIR=${CMAKE_BINARY_DIR}/res
                 -DKESTRAVA_ICON=${CMAKE_BINARY_DIR}/res/kestrava.ico
                 -DKESTRAVA_SOURCE_DATE_EPOCH=${KESTRAVA_SOURCE_DATE_EPOCH}
      BUILD_ALWAYS ON
      INSTALL_COMMAND ""
      USES_TERMINAL_BUILD ON)
    add_dependencies(kestrava_win32 art)
    # The cross build finds the icon when it configures: a new picture set configures it again.
    ExternalProject_Add_StepDependencies(kestrava_win32 configure ${KESTRAVA_ART_STAMP})
    # The tests run the build as linked; players get the stripped copy whose symbols lie beside it.
    set(KESTRAVA_EXE ${CMAKE_BINARY_DIR}/win32/Kestrava.exe)
    set(KESTRAVA_RELEASE_EXE ${CMAKE_BINARY_DIR}/win32/release/Kestrava.exe)
  else()
    message(WARNING "mingw-w64 (i686, posix) not found: Kestrava.exe is not built")
  endif()
endif()

if(NOT KESTRAVA_FUZZ)
  include(cmake/Package.cmake)
endif()

enable_testing()
if(KESTRAVA_LOCK_CHECKS)
  # Each lock of the product taken out in turn must make clang refuse its file.
  add_test(NAME locks.each_lock_refused
    COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/locks/remove_each_lock.py ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  set_tests_properties(locks.each_lock_refused PROPERTIES LABELS locks)
endif()
if(KESTRAVA_FUZZ)
  add_subdirectory(tests/fuzz)
else()
  add_subdirectory(tests)
  if(NOT KESTRAVA_SANITIZE AND NOT KESTRAVA_TSAN)
    add_subdirectory(bench)
  endif()
endif()

