# The program's icons, drawn at build time with the game's own cell drawing: a PNG in each
# hicolor size for the desktop, and the window's icon compiled into the game.
add_library(morvex_icon_art STATIC ${CMAKE_SOURCE_DIR}/tools/icongen/icon_art.cpp)
target_link_libraries(morvex_icon_art PUBLIC morvex_headless)
target_include_directories(morvex_icon_art PUBLIC ${CMAKE_SOURCE_DIR}/tools/icongen)
add_executable(morvex_icongen ${CMAKE_SOURCE_DIR}/tools/icongen/icongen.cpp)
target_link_libraries(morvex_icongen PRIVATE morvex_icon_art)

set(MORVEX_ICON_DIR ${CMAKE_BINARY_DIR}/generated/icons)
set(MORVEX_ICON_SIZES 16 22 24 32 48 64 128 256)
set(MORVEX_ICON_FILES)
foreach(size ${MORVEX_ICON_SIZES})
  list(APPEND MORVEX_ICON_FILES ${MORVEX_ICON_DIR}/hicolor/${size}x${size}/apps/morvex.png)
endforeach()
set(MORVEX_WINDOW_ICON_SOURCE ${MORVEX_ICON_DIR}/window_icon.cpp)
add_custom_command(
  OUTPUT ${MORVEX_WINDOW_ICON_SOURCE} ${MORVEX_ICON_FILES}
  COMMAND morvex_icongen ${MORVEX_ICON_DIR}/hicolor ${MORVEX_WINDOW_ICON_SOURCE}
  DEPENDS morvex_icongen
  COMMENT "Drawing the icons"
  VERBATIM)
add_custom_target(morvex_icons ALL DEPENDS ${MORVEX_WINDOW_ICON_SOURCE} ${MORVEX_ICON_FILES})
target_sources(morvex_sdl PRIVATE ${MORVEX_WINDOW_ICON_SOURCE})
