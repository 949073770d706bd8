# What players get: Kestrava-win32.zip and Kestrava-win32-setup.exe from the normal build, and
# `cmake --install` for Linux (the client, its pictures and a launcher that runs it in the player's
# data folder), which the Debian package holds.
# Included from cmake/Linux.cmake after the targets are defined.

# ---- Linux: PREFIX/bin/kestrava (launcher), PREFIX/libexec/kestrava/kestrava, PREFIX/share/kestrava ----
install(TARGETS kestrava RUNTIME DESTINATION libexec/kestrava)
install(PROGRAMS packaging/kestrava-launcher.sh DESTINATION bin RENAME kestrava)
install(FILES packaging/kestrava.ini DESTINATION share/kestrava)
install(DIRECTORY ${CMAKE_BINARY_DIR}/res/stars ${CMAKE_BINARY_DIR}/res/window DESTINATION share/kestrava/res)
# The menu entry and its icon (the program icon's picture at the icon theme's sizes), the manual
# page and the package documents.
install(FILES packaging/linux/kestrava.desktop DESTINATION share/applications)
foreach(size 32 48 64 128 256)
  install(FILES ${CMAKE_BINARY_DIR}/res/icons/kestrava-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME kestrava.png)
endforeach()
set(KESTRAVA_MAINTAINER "Kestrava developers <maintainers@kestrava.example.org>" CACHE STRING
    "Maintainer named by the Debian package and its changelog")
# The changelog's date follows SOURCE_DATE_EPOCH when it is set, so a rebuilt package matches.
string(TIMESTAMP KESTRAVA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(docs ${CMAKE_BINARY_DIR}/package-texts/linux)
configure_file(packaging/linux/kestrava.6.in ${docs}/kestrava.6 @ONLY)
configure_file(packaging/linux/changelog.in ${docs}/changelog @ONLY)
# gzip -n: no name or time in the header, the same bytes from the same text.
add_custom_command(OUTPUT ${docs}/kestrava.6.gz ${docs}/changelog.gz
  COMMAND gzip -9 -n -f -k ${docs}/kestrava.6 ${docs}/changelog
  DEPENDS ${docs}/kestrava.6 ${docs}/changelog
  COMMENT "Compressing the manual page and the changelog")
add_custom_target(linux_docs ALL DEPENDS ${docs}/kestrava.6.gz ${docs}/changelog.gz)
install(FILES ${docs}/kestrava.6.gz DESTINATION share/man/man6)
install(FILES ${docs}/changelog.gz packaging/linux/copyright DESTINATION share/doc/kestrava)
# The software-centre entry. Its screenshot is published beside the release under this name: the
# package check takes it from the packaged client's login run.
set(KESTRAVA_HOMEPAGE "https://kestrava.example.org/" CACHE STRING "The game's home page, where the release and its screenshot are published")
set(KESTRAVA_APPSTREAM_ID org.example.kestrava)
set(KESTRAVA_SCREENSHOT_NAME kestrava-${PROJECT_VERSION}-galaxy.png)
set(KESTRAVA_SCREENSHOT_URL "${KESTRAVA_HOMEPAGE}screenshots/${KESTRAVA_SCREENSHOT_NAME}")
string(TIMESTAMP KESTRAVA_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(packaging/linux/kestrava.metainfo.xml.in ${docs}/kestrava.metainfo.xml @ONLY)
install(FILES ${docs}/kestrava.metainfo.xml DESTINATION share/metainfo)

# The Debian package holds the same tree under /usr: `cpack -G DEB` in the build folder (the
# package.deb test does it) writes deb/kestrava_VERSION_ARCH.deb.
set(CPACK_PACKAGE_NAME kestrava)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "client of an online space-strategy game")
# Lines of at most 80 characters, as a package description's are shown.
set(CPACK_PACKAGE_DESCRIPTION "Kestrava logs in to a game server and shows its galaxy: stars, their
planets and owners, fleets and probes in flight. The map can be searched, and
probes are sent from the player's own planets.")
set(CPACK_PACKAGE_CONTACT "${KESTRAVA_MAINTAINER}")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/deb)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at run time, where dpkg-shlibdeps cannot see them: the font by its path, and libGL.so.1,
# which SDL loads for the window's GLX context.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, libgl1")
# cpack stamps the package's members and archives with SOURCE_DATE_EPOCH: the commit's time, from
# the configure, even when the package test runs cpack without it.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/CPackDated.cmake
  CONTENT "set(ENV{SOURCE_DATE_EPOCH} @KESTRAVA_SOURCE_DATE_EPOCH@)\n" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackDated.cmake)
# Packed again by dpkg-deb: the same bytes whatever the file system and the umask.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/linux/repack-deb.cmake)
include(CPack)

# ---- Windows: Kestrava.exe (the stripped release copy), res\, kestrava.ini and README.txt at the
# top of the archive; the installer of the same files; SHA256SUMS of both beside them ----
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
  # Packed by name with the commit's time on every entry, so that a rebuild gives the same bytes.
  find_program(KESTRAVA_PYTHON NAMES python3 REQUIRED)
  # Made again on every build, like Kestrava.exe itself: the cross build always runs.
  add_custom_target(win32_zip ALL
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/res
    COMMAND ${CMAKE_COMMAND} -E copy ${KESTRAVA_RELEASE_EXE} ${stage}/Kestrava.exe
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_BINARY_DIR}/res/stars ${stage}/res/stars
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_BINARY_DIR}/res/window ${stage}/res/window
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/package-texts/kestrava.ini ${CMAKE_BINARY_DIR}/package-texts/README.txt ${stage}
    COMMAND ${KESTRAVA_PYTHON} ${CMAKE_SOURCE_DIR}/packaging/pack-zip.py ${stage} ${KESTRAVA_ZIP} ${KESTRAVA_SOURCE_DATE_EPOCH}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    BYPRODUCTS ${KESTRAVA_ZIP}
    COMMENT "Packing Kestrava-win32.zip")
  add_dependencies(win32_zip kestrava_win32 art)

  # The installer (CPack's NSIS generator, packaging/win32/NSIS.template.in): the program, res\ and
  # README.txt from the zip's folder, and kestrava.ini, which it installs only where none is.
  set(KESTRAVA_PUBLISHER "Kestrava developers")
  set(KESTRAVA_COPYRIGHT "2026 the Kestrava developers")
  set(KESTRAVA_INSTALLER_NAME Kestrava-win32-setup)
  set(KESTRAVA_INSTALLER ${CMAKE_BINARY_DIR}/${KESTRAVA_INSTALLER_NAME}.exe)
  set(KESTRAVA_NSIS_ICON ${CMAKE_BINARY_DIR}/res/kestrava.ico)
  set(KESTRAVA_NSIS_INI ${CMAKE_BINARY_DIR}/package-texts/kestrava.ini)
  set(installer_stage ${CMAKE_BINARY_DIR}/package-installer)
  configure_file(packaging/win32/installer-config.cmake.in ${CMAKE_BINARY_DIR}/CPackInstallerConfig.cmake @ONLY)
  find_program(KESTRAVA_MAKENSIS makensis)
  set(sums Kestrava-win32.zip)
  if(KESTRAVA_MAKENSIS)
    add_custom_target(win32_installer ALL
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${installer_stage} ${CMAKE_BINARY_DIR}/installer
      COMMAND ${CMAKE_COMMAND} -E make_directory ${installer_stage}
      COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E copy_directory res ${installer_stage}/res
      COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E copy Kestrava.exe README.txt ${installer_stage}
      COMMAND ${CMAKE_CPACK_COMMAND} --config ${CMAKE_BINARY_DIR}/CPackInstallerConfig.cmake
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/installer/${KESTRAVA_INSTALLER_NAME}.exe ${KESTRAVA_INSTALLER}
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
      BYPRODUCTS ${KESTRAVA_INSTALLER}
      COMMENT "Packing ${KESTRAVA_INSTALLER_NAME}.exe")
    add_dependencies(win32_installer win32_zip)
    list(APPEND sums ${KESTRAVA_INSTALLER_NAME}.exe)
  else()
    message(WARNING "makensis (Debian's nsis) not found: the Windows installer is not built")
  endif()
  # In the format of sha256sum, so that `sha256sum -c SHA256SUMS` checks a download.
  add_custom_target(win32_sums ALL
    COMMAND ${CMAKE_COMMAND} -E sha256sum ${sums} > SHA256SUMS
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    BYPRODUCTS ${CMAKE_BINARY_DIR}/SHA256SUMS
    COMMENT "Writing SHA256SUMS")
  add_dependencies(win32_sums win32_zip)
  if(TARGET win32_installer)
    add_dependencies(win32_sums win32_installer)
  endif()
endif()
