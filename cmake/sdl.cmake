# SDL for the window's host, as the target morvex_sdl2: the system's shared SDL 2, found by its
# CMake package or else by pkg-config, so that the distribution's fixes and every video and sound
# driver it ships (X11, Wayland, KMSDRM; PipeWire, PulseAudio, ALSA) reach the game.
add_library(morvex_sdl2 INTERFACE)
find_package(SDL2 2.0.18 CONFIG QUIET)
if(TARGET SDL2::SDL2)
  target_link_libraries(morvex_sdl2 INTERFACE SDL2::SDL2)
else()
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2>=2.0.18)
  target_link_libraries(morvex_sdl2 INTERFACE PkgConfig::SDL2)
endif()
