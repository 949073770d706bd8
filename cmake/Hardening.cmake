# The hardening a Debian package gets from dpkg-buildflags (hardening=+all), for the native Linux
# build: fortified libc calls, stack protector, stack clash probes, control-flow markings, full
# RELRO and immediate binding. PIE is the compiler's default on Debian (hardening-check sees it).
# Not for the sanitizer and fuzz builds, which bring their own instrumentation, nor the Windows one.
include(CheckCXXCompilerFlag)

# _FORTIFY_SOURCE only works with optimisation; a Debug build of this tree gets a warning otherwise.
# Undefined first: a compiler that defines a level of its own would warn of the redefinition.
add_compile_options(-Wformat -Werror=format-security
  "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>" "$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>")

set(KESTRAVA_HARDENING_FLAGS -fstack-protector-strong)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "KESTRAVA_HAS${flag}" var)
  check_cxx_compiler_flag(${flag} ${var})
  if(${var})
    list(APPEND KESTRAVA_HARDENING_FLAGS ${flag})
  endif()
endforeach()
add_compile_options(${KESTRAVA_HARDENING_FLAGS})
add_link_options(-Wl,-z,relro -Wl,-z,now)

# An executable is marked for control-flow protection (IBT, SHSTK) only when every object linked
# into it is, the C library's start files included. Probed here, so that the package check knows
# whether the toolchain can give the marking at all.
set(KESTRAVA_CET_MARKED OFF)
if("-fcf-protection" IN_LIST KESTRAVA_HARDENING_FLAGS)
  set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/cet-probe)
  file(WRITE ${probe}/probe.cpp "int main() { return 0; }\n")
  try_compile(linked ${probe}/build SOURCES ${probe}/probe.cpp
    COMPILE_DEFINITIONS -fcf-protection LINK_OPTIONS -Wl,-z,now
    COPY_FILE ${probe}/probe)
  find_program(KESTRAVA_READELF NAMES readelf)
  if(linked AND KESTRAVA_READELF)
    execute_process(COMMAND ${KESTRAVA_READELF} -n ${probe}/probe OUTPUT_VARIABLE notes ERROR_QUIET)
    if(notes MATCHES "x86 feature: IBT, SHSTK")
      set(KESTRAVA_CET_MARKED ON)
    endif()
  endif()
endif()
list(JOIN KESTRAVA_HARDENING_FLAGS " " flags)
message(STATUS "Hardening: ${flags} -D_FORTIFY_SOURCE=2 -z relro -z now; "
               "executables marked IBT/SHSTK: ${KESTRAVA_CET_MARKED}")
