# Installing Darv by the file-system conventions, and its Debian package.
#
#   <prefix>/bin/darv
#   <prefix>/share/darv/fonts/            the shipped fonts with their licences; the program finds
#                                         them from its own folder (../share/darv/fonts), so an
#                                         install works under any prefix and wherever it is moved
#   <prefix>/share/applications/          the desktop entry, with the file types it opens
#   <prefix>/share/mime/packages/         the MIME types of those files the system does not know
#   <prefix>/share/icons/hicolor/         the icon, scalable and at the usual sizes
#   <prefix>/share/metainfo/              the AppStream description, English and Urdu
#   <prefix>/share/doc/darv/              the licences of what the program itself carries
#
# `cmake --install <build> [--prefix P]` (default /usr/local); scripts/package.sh makes the
# package (`cpack -G DEB` in a Release build). The build tree keeps finding the source tree's
# fonts, as before.
if(NOT TARGET darv)
  return()
endif()

set(DARV_APP_ID app.darv.Darv)
set(desktop_dir ${DARV_SOURCE_ROOT}/assets/desktop)
set(darv_icon_sizes 16 22 24 32 48 64 128 256 512)

# The package's version is the one the updater reports, so that the two never disagree.
file(STRINGS ${DARV_SOURCE_ROOT}/apps/darv/src/updates/release_check.h darv_version_line
     REGEX "CURRENT_VERSION = \"")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" DARV_VERSION "${darv_version_line}")
if(NOT DARV_VERSION)
  message(FATAL_ERROR "no CURRENT_VERSION in apps/darv/src/updates/release_check.h")
endif()

install(TARGETS darv RUNTIME DESTINATION bin)
install(DIRECTORY ${DARV_FONTS_DIR}/ DESTINATION share/darv/fonts
        FILES_MATCHING PATTERN "*.ttf" PATTERN "*.txt" PATTERN "*.conf")
install(FILES ${DARV_SOURCE_ROOT}/assets/icons/LICENSE-lucide.txt DESTINATION share/doc/darv)

install(FILES ${desktop_dir}/${DARV_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${desktop_dir}/${DARV_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${desktop_dir}/${DARV_APP_ID}.mime.xml DESTINATION share/mime/packages
        RENAME ${DARV_APP_ID}.xml)
install(FILES ${desktop_dir}/icons/${DARV_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(size ${darv_icon_sizes})
  install(FILES ${desktop_dir}/icons/${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${DARV_APP_ID}.png)
endforeach()

# An install straight onto this machine brings the desktop's caches up to date, so that the
# menu, the file types and the icon show at once. Not into a DESTDIR or a package's staging
# folder: a package's installer does that on the machine it installs onto (Debian's triggers).
install(CODE [[
  if("$ENV{DESTDIR}" STREQUAL "" AND NOT CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
    set(share "${CMAKE_INSTALL_PREFIX}/share")
    find_program(darv_update_mime update-mime-database)
    find_program(darv_update_desktop update-desktop-database)
    find_program(darv_update_icons gtk-update-icon-cache)
    if(darv_update_mime)
      execute_process(COMMAND ${darv_update_mime} "${share}/mime")
    endif()
    if(darv_update_desktop)
      execute_process(COMMAND ${darv_update_desktop} -q "${share}/applications")
    endif()
    if(darv_update_icons AND EXISTS "${share}/icons/hicolor/index.theme")
      execute_process(COMMAND ${darv_update_icons} -q -t "${share}/icons/hicolor")
    endif()
  endif()
]])

# Draws the icon files above afresh into assets/desktop/icons (after a change to the icon's
# drawing): `ninja desktop-icons`, then commit them.
add_executable(darv-desktop-icons EXCLUDE_FROM_ALL
               ${DARV_SOURCE_ROOT}/apps/darv/tools/desktop_icons.cpp)
target_link_libraries(darv-desktop-icons PRIVATE darv-render darv-layout)
target_compile_definitions(darv-desktop-icons PRIVATE DARV_FONTS_DIR="${DARV_FONTS_DIR}")
add_custom_target(desktop-icons
                  COMMAND darv-desktop-icons ${desktop_dir}/icons
                  COMMENT "Drawing the desktop icons into assets/desktop/icons")

# The Debian package: the program under /usr, its dependencies read off the shared libraries it
# links (dpkg-shlibdeps).
set(DARV_PACKAGE_MAINTAINER "Darv developers <darv@darv.app>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME darv)
set(CPACK_PACKAGE_VERSION ${DARV_VERSION})
set(CPACK_PACKAGE_VENDOR Darv)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screenplay and serial writer for English and Urdu")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DARV_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the program starts rather than links: zenity for the file dialogs where no desktop portal
# answers, curl for the update check, xdg-open for web addresses.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "zenity, curl, xdg-utils")
# The long description; the summary above is its first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Darv is for writing screenplays and television serials in English, in Urdu, or\n"
    "both at once, typed straight onto typeset screenplay pages (US Letter or A4)\n"
    "with the Urdu set in Nastaliq. It keeps versions and the episodes of a serial\n"
    "inside its documents, opens Fountain, Final Draft and InPage files, and exports\n"
    "PDF, Word, Final Draft, Fountain and plain text.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
include(CPack)

# The install is tested as a writer meets it: the desktop files by their validators, the
# installed program started from a DESTDIR under Xvfb, and a package made by
# scripts/package.sh read back (skipped when none was made).
if(DARV_TESTS)
  set(install_tests ${DARV_SOURCE_ROOT}/tests/install)
  add_test(NAME install.desktop_files
           COMMAND ${install_tests}/desktop_files.sh ${DARV_SOURCE_ROOT})
  add_test(NAME install.installed_program
           COMMAND ${install_tests}/installed_program.sh ${CMAKE_BINARY_DIR} ${DARV_SOURCE_ROOT})
  set(DARV_PACKAGE_DIR ${DARV_SOURCE_ROOT}/build/release
      CACHE PATH "Where the install.package test looks for the Debian package")
  add_test(NAME install.package
           COMMAND ${install_tests}/package.sh ${DARV_PACKAGE_DIR} ${DARV_VERSION})
  set_tests_properties(install.desktop_files install.installed_program install.package
                       PROPERTIES LABELS install SKIP_RETURN_CODE 77)
  set_tests_properties(install.installed_program PROPERTIES TIMEOUT 300)
endif()
