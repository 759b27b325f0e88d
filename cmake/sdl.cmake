# SDL for the window's host, as the target morvex_sdl2.
#
# By default the game carries a static SDL of its own, built from the source that Debian's
# package is built from, with its drivers' libraries loaded only when a driver is used. Debian's
# shared SDL links about fifty libraries (PulseAudio and its codecs, Wayland, libdecor, DRM, the
# X extensions) that every start of the game loads and relocates although it shows one X window:
# some 3 MB of its memory and several milliseconds of its start-up. MORVEX_SYSTEM_SDL=ON links the
# system's shared SDL instead (for a system without the source at hand). What the build changes in
# SDL's source, and why, is in sdl-patch.cmake.
option(MORVEX_SYSTEM_SDL "Link the system's shared SDL instead of a static build of its source" OFF)
set(MORVEX_DOWNLOAD_DIR "${CMAKE_SOURCE_DIR}/build-downloads" CACHE PATH
  "Where sources fetched for the build are kept, shared by every build directory")

add_library(morvex_sdl2 INTERFACE)
if(MORVEX_SYSTEM_SDL)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  target_link_libraries(morvex_sdl2 INTERFACE PkgConfig::SDL2)
  return()
endif()

include(ExternalProject)
set(MORVEX_SDL_VERSION 2.26.5)
set(MORVEX_SDL_PREFIX "${CMAKE_BINARY_DIR}/sdl2")
# The library is linked from SDL's build tree, where its build step makes it: a rebuilt SDL then
# relinks the game in the same build (the copy installed after it would be seen only by the next).
set(MORVEX_SDL_BUILD_DIR "${CMAKE_BINARY_DIR}/sdl2-build/src/sdl2_build-build")
# Only what the game can use on a Linux desktop: X11 (and so XWayland), PulseAudio and ALSA,
# controllers. Each library is opened when SDL first needs it, so a player without PulseAudio or
# a controller loads neither.
ExternalProject_Add(sdl2_build
  URL "https://deb.debian.org/debian/pool/main/libs/libsdl2/libsdl2_${MORVEX_SDL_VERSION}+dfsg.orig.tar.gz"
  URL_HASH SHA256=b3f2c822151804125d08db94c65852f711c2e5df2145a59da120748dc32eb9c3
  DOWNLOAD_DIR "${MORVEX_DOWNLOAD_DIR}"
  # Extracted files are dated now: a source extracted again over one built before is built again
  # whole, not only the files that the patch writes.
  DOWNLOAD_EXTRACT_TIMESTAMP OFF
  PREFIX "${CMAKE_BINARY_DIR}/sdl2-build"
  BINARY_DIR "${MORVEX_SDL_BUILD_DIR}"
  INSTALL_DIR "${MORVEX_SDL_PREFIX}"
  CMAKE_ARGS
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    -DCMAKE_INSTALL_LIBDIR=lib
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_STATIC_PIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
    -DSDL_X11_SHARED=ON -DSDL_PULSEAUDIO_SHARED=ON -DSDL_ALSA_SHARED=ON
    -DSDL_WAYLAND=OFF -DSDL_KMSDRM=OFF -DSDL_RPI=OFF -DSDL_VIVANTE=OFF -DSDL_DIRECTFB=OFF
    -DSDL_OFFSCREEN=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF
    -DSDL_JACK=OFF -DSDL_ESD=OFF -DSDL_ARTS=OFF -DSDL_NAS=OFF -DSDL_SNDIO=OFF -DSDL_PIPEWIRE=OFF
    -DSDL_LIBSAMPLERATE=OFF -DSDL_IBUS=OFF -DSDL_CCACHE=OFF -DSDL_RPATH=OFF
  PATCH_COMMAND "${CMAKE_COMMAND}" -P "${CMAKE_CURRENT_LIST_DIR}/sdl-patch.cmake"
  BUILD_BYPRODUCTS "${MORVEX_SDL_BUILD_DIR}/libSDL2.a"
  UPDATE_DISCONNECTED ON)
# A change to the patch extracts SDL's source afresh before it is patched and built again: the
# patch only adds its changes, so a change taken out of it would otherwise stay in the source.
ExternalProject_Add_StepDependencies(sdl2_build download "${CMAKE_CURRENT_LIST_DIR}/sdl-patch.cmake")

# The imported library's include directory must exist before SDL is built.
file(MAKE_DIRECTORY "${MORVEX_SDL_PREFIX}/include/SDL2")
add_library(morvex_sdl2_static STATIC IMPORTED GLOBAL)
set_target_properties(morvex_sdl2_static PROPERTIES
  IMPORTED_LOCATION "${MORVEX_SDL_BUILD_DIR}/libSDL2.a"
  INTERFACE_INCLUDE_DIRECTORIES "${MORVEX_SDL_PREFIX}/include/SDL2"
  INTERFACE_COMPILE_DEFINITIONS _REENTRANT)
add_dependencies(morvex_sdl2_static sdl2_build)
target_link_libraries(morvex_sdl2 INTERFACE morvex_sdl2_static Threads::Threads m rt
  ${CMAKE_DL_LIBS})
if(MORVEX_SANITIZE)
  # SDL closes the libraries it opened as it quits, before the leak checker looks: linked here as
  # well, they stay mapped, so that what they leak is still put down to them by name.
  target_link_libraries(morvex_sdl2 INTERFACE -Wl,--no-as-needed X11 Xext Xcursor Xi Xfixes Xrandr
    Xss asound pulse-simple pulse udev dbus-1 -Wl,--as-needed)
endif()
