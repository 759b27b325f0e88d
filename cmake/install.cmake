# What `cmake --install` puts where (under any prefix, DESTDIR honoured), and the Debian package
# that CPack builds from the same rules: the game, its menu entry, its icons in the hicolor
# sizes, its AppStream data, its manual page and the package's documents.
include(GNUInstallDirs)

# Debian keeps games in /usr/games: under any other prefix too the game goes to games/ unless
# told otherwise.
set(MORVEX_INSTALL_BINDIR "games" CACHE STRING "Where under the prefix the game is installed")
set(MORVEX_APP_ID "org.morvex.Morvex" CACHE STRING "The AppStream and desktop-entry id")
# Where the project publishes itself, and who packages it. What is not given is left out of the
# package's data rather than filled with a made-up address.
set(MORVEX_HOMEPAGE_URL "" CACHE STRING "The game's home page, if it has one")
set(MORVEX_SCREENSHOT_URL "" CACHE STRING
  "Where the AppStream screenshot (docs/screenshot.png) is published, if it is")
# The package's maintainer is whoever builds it unless told: Debian's DEBFULLNAME and DEBEMAIL,
# as its own packaging tools take them, or else the name and address that git commits with.
set(MORVEX_MAINTAINER "" CACHE STRING
  "The Debian package's maintainer, Name <address>; by default the builder's, from DEBFULLNAME and DEBEMAIL or git")
set(MORVEX_PACKAGE_MAINTAINER "${MORVEX_MAINTAINER}")
if(MORVEX_PACKAGE_MAINTAINER STREQUAL "" AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  set(MORVEX_PACKAGE_MAINTAINER "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
endif()
find_program(MORVEX_GIT git)
if(MORVEX_PACKAGE_MAINTAINER STREQUAL "" AND MORVEX_GIT)
  execute_process(COMMAND ${MORVEX_GIT} config user.name WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE builder_name OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND ${MORVEX_GIT} config user.email WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE builder_address OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT builder_name STREQUAL "" AND NOT builder_address STREQUAL "")
    set(MORVEX_PACKAGE_MAINTAINER "${builder_name} <${builder_address}>")
  endif()
endif()
if(MORVEX_PACKAGE_MAINTAINER STREQUAL "")
  message(STATUS "The Debian package names no maintainer's address: set DEBEMAIL (and DEBFULLNAME) "
    "or -DMORVEX_MAINTAINER= for a package that lintian accepts")
  set(MORVEX_PACKAGE_MAINTAINER "The Morvex developers")
endif()
set(MORVEX_METAINFO_SCREENSHOTS "")
if(NOT MORVEX_SCREENSHOT_URL STREQUAL "")
  string(CONCAT MORVEX_METAINFO_SCREENSHOTS "  <screenshots>\n"
    "    <screenshot type=\"default\">\n"
    "      <caption>A game in progress</caption>\n"
    "      <image>${MORVEX_SCREENSHOT_URL}</image>\n"
    "    </screenshot>\n"
    "  </screenshots>\n")
endif()
set(MORVEX_METAINFO_URLS "")
if(NOT MORVEX_HOMEPAGE_URL STREQUAL "")
  set(MORVEX_METAINFO_URLS "  <url type=\"homepage\">${MORVEX_HOMEPAGE_URL}</url>\n")
endif()

set(MORVEX_DESKTOP_DIR ${CMAKE_BINARY_DIR}/generated/desktop)
configure_file(${CMAKE_SOURCE_DIR}/desktop/metainfo.xml.in
  ${MORVEX_DESKTOP_DIR}/${MORVEX_APP_ID}.metainfo.xml @ONLY)

# The game's manual page is written from its template with the options taken from the table that
# the program reads its command line and settings file with (tools/manpage), so the two agree.
add_library(morvex_man_page STATIC tools/manpage/man_page.cpp)
target_include_directories(morvex_man_page PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(morvex_man_page PUBLIC morvex_host_shared)
add_executable(morvex-manpage tools/manpage/main.cpp)
target_link_libraries(morvex-manpage PRIVATE morvex_man_page)
set(MORVEX_MAN_PAGE ${MORVEX_DESKTOP_DIR}/morvex.6)
add_custom_command(
  OUTPUT ${MORVEX_MAN_PAGE}
  COMMAND morvex-manpage ${CMAKE_SOURCE_DIR}/desktop/morvex.6.in ${MORVEX_MAN_PAGE}
    ${PROJECT_VERSION}
  DEPENDS morvex-manpage ${CMAKE_SOURCE_DIR}/desktop/morvex.6.in
  VERBATIM)

# Debian wants the manual pages and the changelog compressed, the same bytes on every build.
find_program(MORVEX_GZIP gzip REQUIRED)
# The changelog's entries are signed by the package's maintainer.
configure_file(${CMAKE_SOURCE_DIR}/desktop/changelog.in ${MORVEX_DESKTOP_DIR}/changelog @ONLY)
foreach(document ${MORVEX_MAN_PAGE} ${CMAKE_SOURCE_DIR}/desktop/morvex-sim.6
    ${MORVEX_DESKTOP_DIR}/changelog)
  get_filename_component(name ${document} NAME)
  add_custom_command(
    OUTPUT ${MORVEX_DESKTOP_DIR}/${name}.gz
    COMMAND ${MORVEX_GZIP} -9n -c ${document} > ${MORVEX_DESKTOP_DIR}/${name}.gz
    DEPENDS ${document}
    VERBATIM)
endforeach()
add_custom_target(morvex_documents ALL
  DEPENDS ${MORVEX_DESKTOP_DIR}/morvex.6.gz ${MORVEX_DESKTOP_DIR}/morvex-sim.6.gz
    ${MORVEX_DESKTOP_DIR}/changelog.gz)

# The runner beside the game: it replays and checks the recordings that the game writes.
install(TARGETS morvex morvex-sim RUNTIME DESTINATION ${MORVEX_INSTALL_BINDIR})
# The menu entry names the game by its full path, so that it starts from any prefix; the prefix
# is known only when installing (cmake --install --prefix, or CPack's /usr).
install(CODE "
  set(MORVEX_INSTALLED_BINARY \"\${CMAKE_INSTALL_PREFIX}/${MORVEX_INSTALL_BINDIR}/morvex\")
  configure_file(\"${CMAKE_SOURCE_DIR}/desktop/morvex.desktop.in\"
    \"${MORVEX_DESKTOP_DIR}/installed/${MORVEX_APP_ID}.desktop\" @ONLY)")
install(FILES ${MORVEX_DESKTOP_DIR}/installed/${MORVEX_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${MORVEX_DESKTOP_DIR}/${MORVEX_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${MORVEX_ICON_SIZES})
  install(FILES ${MORVEX_ICON_DIR}/hicolor/${size}x${size}/apps/morvex.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${MORVEX_DESKTOP_DIR}/morvex.6.gz ${MORVEX_DESKTOP_DIR}/morvex-sim.6.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/copyright ${MORVEX_DESKTOP_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${MORVEX_PACKAGE_MAINTAINER}")
if(NOT MORVEX_HOMEPAGE_URL STREQUAL "")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${MORVEX_HOMEPAGE_URL}")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "falling-blocks puzzle game in a 16-colour picture")
set(CPACK_PACKAGE_DESCRIPTION
  "Pieces of three to five cells fall into a walled well; move and turn them
so that they fill whole rows, which clear with an animated effect and a
tone. Every ten rows raise the level and the speed. Eight options shape a
game, from the board's shape to an amoeba that eats settled blocks. It
plays with the keyboard or a game controller, in a window or full screen.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Depends come from dpkg-shlibdeps: SDL and what else the game links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
