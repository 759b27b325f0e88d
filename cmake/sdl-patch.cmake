# Changes to SDL's source, made in its source directory before it is configured:
#   cmake -P sdl-patch.cmake
# Each change replaces one exact text once, and fails the build if SDL's source no longer holds it;
# a source that holds the change already is left as it is.
#
# 1. A window's frame on X11 with shared memory is sent, not waited for. SDL waits for the X
#    server's answer after every frame, so that the memory it shares with the server is not written
#    while the server still reads it: a round trip, and a sleep of the game's, at each frame. Here
#    the frame's last piece asks the server to report when it has been copied, and the game checks
#    that it has before it writes the next frame (src/platform/sdl/x11_window.cpp).
# 2. SDL connects to the session and system buses as it starts, for the screen saver and the
#    audio thread's priority, before the window opens. Here it connects when it first needs them:
#    the game asks for the screen saver to be held off once its first picture is shown.

function(replace_once file old new)
  file(READ "${file}" text)
  string(FIND "${text}" "${new}" done)
  if(NOT done EQUAL -1)
    return()
  endif()
  string(FIND "${text}" "${old}" at)
  string(FIND "${text}" "${old}" last REVERSE)
  if(at EQUAL -1 OR NOT at EQUAL last)
    message(FATAL_ERROR "${file}: the text to change is not there exactly once:\n${old}")
  endif()
  string(REPLACE "${old}" "${new}" text "${text}")
  file(WRITE "${file}" "${text}")
endfunction()

set(framebuffer src/video/x11/SDL_x11framebuffer.c)
replace_once(${framebuffer}
  "            X11_XShmPutImage(display, data->xwindow, data->gc, data->ximage,
                x, y, x, y, w, h, False);
        }
    }"
  "            X11_XShmPutImage(display, data->xwindow, data->gc, data->ximage,
                x, y, x, y, w, h, i == numrects - 1 ? True : False);
        }
        /* The caller waits for the completion before it writes the image again. */
        X11_XFlush(display);
        return 0;
    }")

set(core src/SDL.c)
replace_once(${core}
  "#if SDL_USE_LIBDBUS
    SDL_DBus_Init();
#endif

    if ((flags & SDL_INIT_GAMECONTROLLER)) {"
  "    /* The buses are reached when first needed (SDL_DBus_GetContext). */

    if ((flags & SDL_INIT_GAMECONTROLLER)) {")

set(dbus src/core/linux/SDL_dbus.c)
replace_once(${dbus}
  "    if (!dbus.session_conn) {
        /* We either lost connection to the session bus or were not able to
         * load the D-Bus library at all. */
        return SDL_FALSE;
    }"
  "    if (!SDL_DBus_GetContext()) {
        /* We either lost connection to the session bus or were not able to
         * load the D-Bus library at all. */
        return SDL_FALSE;
    }")
