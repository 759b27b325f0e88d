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
if(MORVEX_SANITIZE)
  # SDL opens its drivers' libraries when it starts a driver and closes them as it quits, before
  # the leak checker looks: linked here as well, they stay mapped, so that what they leak is
  # still put down to them by name (tools/lsan.supp).
  set(morvex_sdl_opened_libraries)
  foreach(name wayland-client wayland-cursor wayland-egl xkbcommon decor-0 X11 Xext Xcursor Xi
               Xfixes Xrandr Xss asound pulse EGL dbus-1 udev)
    find_library(morvex_library_${name} ${name})
    if(morvex_library_${name})
      list(APPEND morvex_sdl_opened_libraries ${morvex_library_${name}})
    endif()
  endforeach()
  target_link_libraries(morvex_sdl2 INTERFACE -Wl,--no-as-needed ${morvex_sdl_opened_libraries}
    -Wl,--as-needed)
endif()
