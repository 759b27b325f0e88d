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
# 3. SDL's X11 set-up and its first window ask the X server for some forty-five atoms one at a
#    time, each a round trip, and the set-up opens a second connection that it only uses to wake
#    a thread waiting for events. Here the atoms are asked for in one go (the X library keeps
#    them, and each later ask finds its answer there), and the second connection is opened when
#    it is first used.
# 4. SDL opens the input method as its video starts, before there is a window: that reads the X
#    locale's files and the compose table, which a first start also compiles. Here it is opened
#    once a window's first frame has been sent, and the windows made before it get their input
#    contexts then. Until then a key types its character without composing.

# Where the file's text holds what, which it must hold exactly once.
function(find_once file text what out)
  string(FIND "${text}" "${what}" at)
  string(FIND "${text}" "${what}" last REVERSE)
  if(at EQUAL -1 OR NOT at EQUAL last)
    message(FATAL_ERROR "${file}: the text to change is not there exactly once:\n${what}")
  endif()
  set(${out} ${at} PARENT_SCOPE)
endfunction()

# Takes the text from the one place where begin is found up to the next end (not included) out of
# the file, and gives it back in out.
function(take_out_once file begin end out)
  file(READ "${file}" text)
  find_once("${file}" "${text}" "${begin}" at)
  string(SUBSTRING "${text}" ${at} -1 rest)
  string(FIND "${rest}" "${end}" length)
  if(length EQUAL -1)
    message(FATAL_ERROR "${file}: the text to take out has no end:\n${end}")
  endif()
  string(SUBSTRING "${rest}" 0 ${length} block)
  string(SUBSTRING "${text}" 0 ${at} before)
  math(EXPR after "${at} + ${length}")
  string(SUBSTRING "${text}" ${after} -1 tail)
  file(WRITE "${file}" "${before}${tail}")
  set(${out} "${block}" PARENT_SCOPE)
endfunction()

function(replace_once file old new)
  file(READ "${file}" text)
  string(FIND "${text}" "${new}" done)
  if(NOT done EQUAL -1)
    return()
  endif()
  find_once("${file}" "${text}" "${old}" at)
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

set(x11sym src/video/x11/SDL_x11sym.h)
replace_once(${x11sym}
  "SDL_X11_SYM(Atom,XInternAtom,(Display* a,_Xconst char* b,Bool c),(a,b,c),return)"
  "SDL_X11_SYM(Atom,XInternAtom,(Display* a,_Xconst char* b,Bool c),(a,b,c),return)
SDL_X11_SYM(Status,XInternAtoms,(Display* a,char** b,int c,Bool d,Atom* e),(a,b,c,d,e),return)")

set(x11video src/video/x11/SDL_x11video.c)
replace_once(${x11video}
  "    /* Look up some useful Atoms */
#define GET_ATOM(X) data->X = X11_XInternAtom(data->display, #X, False)"
  "    /* Look up some useful Atoms: all in one round trip, after which each GET_ATOM finds its
       atom in the X library's cache. */
    {
        static char *names[] = {
            \"WM_PROTOCOLS\", \"WM_DELETE_WINDOW\", \"WM_TAKE_FOCUS\", \"WM_NAME\", \"_NET_WM_STATE\",
            \"_NET_WM_STATE_HIDDEN\", \"_NET_WM_STATE_FOCUSED\", \"_NET_WM_STATE_MAXIMIZED_VERT\",
            \"_NET_WM_STATE_MAXIMIZED_HORZ\", \"_NET_WM_STATE_FULLSCREEN\", \"_NET_WM_STATE_ABOVE\",
            \"_NET_WM_STATE_SKIP_TASKBAR\", \"_NET_WM_STATE_SKIP_PAGER\", \"_NET_WM_ALLOWED_ACTIONS\",
            \"_NET_WM_ACTION_FULLSCREEN\", \"_NET_WM_NAME\", \"_NET_WM_ICON_NAME\", \"_NET_WM_ICON\",
            \"_NET_WM_PING\", \"_NET_WM_WINDOW_OPACITY\", \"_NET_WM_USER_TIME\", \"_NET_ACTIVE_WINDOW\",
            \"_NET_FRAME_EXTENTS\", \"_SDL_WAKEUP\", \"UTF8_STRING\", \"PRIMARY\", \"XdndEnter\",
            \"XdndPosition\", \"XdndStatus\", \"XdndTypeList\", \"XdndActionCopy\", \"XdndDrop\",
            \"XdndFinished\", \"XdndSelection\", \"XKLAVIER_STATE\",
            /* and those that the set-up and the first window ask for by themselves */
            \"_NET_SUPPORTING_WM_CHECK\", \"EDID\", \"_NET_WORKAREA\", \"WM_LOCALE_NAME\",
            \"_NET_WM_PID\", \"_NET_WM_WINDOW_TYPE\", \"_NET_WM_WINDOW_TYPE_NORMAL\",
            \"_NET_WM_BYPASS_COMPOSITOR\", \"STRING\", \"XdndAware\"
        };
        Atom atoms[SDL_arraysize(names)];
        X11_XInternAtoms(data->display, names, SDL_arraysize(names), False, atoms);
    }
#define GET_ATOM(X) data->X = X11_XInternAtom(data->display, #X, False)")

replace_once(${x11video}
  "    data->request_display = X11_XOpenDisplay(display);
    if (data->request_display == NULL) {
        X11_XCloseDisplay(data->display);
        SDL_free(device->driverdata);
        SDL_free(device);
        SDL_X11_UnloadSymbols();
        return NULL;
    }
"
  "    /* data->request_display is opened when first used (X11_SendWakeupEvent). */
")

set(x11events src/video/x11/SDL_x11events.c)
replace_once(${x11events}
  "    Display *req_display = data->request_display;
    Window xwindow = ((SDL_WindowData *) window->driverdata)->xwindow;
    XClientMessageEvent event;

    SDL_memset(&event, 0, sizeof(XClientMessageEvent));"
  "    Display *req_display = data->request_display ? data->request_display :
        (data->request_display = X11_XOpenDisplay(X11_XDisplayString(data->display)));
    Window xwindow = ((SDL_WindowData *) window->driverdata)->xwindow;
    XClientMessageEvent event;

    if (!req_display) {
        return;
    }
    SDL_memset(&event, 0, sizeof(XClientMessageEvent));")

set(x11videoh src/video/x11/SDL_x11video.h)
replace_once(${x11videoh}
  "    XIM im;
"
  "    XIM im;
    SDL_bool im_tried;    /* X11_OpenIMForWindows has opened it, or tried to */
    Bool im_xkb_repeat;   /* from X11_InitKeyboard, for X11_OpenIM */
")

set(x11keyboard src/video/x11/SDL_x11keyboard.c)
file(READ "${x11keyboard}" keyboard_text)
string(FIND "${keyboard_text}" "X11_OpenIMForWindows" keyboard_done)
if(keyboard_done EQUAL -1)
  take_out_once(${x11keyboard}
    "    /* Open a connection to the X input manager */
"
    "    /* Try to determine which scancodes are being used based on fingerprint */"
    open_im)
  replace_once(${x11keyboard}
    "    /* Try to determine which scancodes are being used based on fingerprint */"
    "    /* The input method is opened after a window's first frame (X11_OpenIMForWindows). */
    data->im_xkb_repeat = xkb_repeat;

    /* Try to determine which scancodes are being used based on fingerprint */")
  replace_once(${x11keyboard}
    "void
X11_StartTextInput(_THIS)
{
    X11_ResetXIM(_this);
}"
    "static void
X11_OpenIM(_THIS)
{
    SDL_VideoData *data = (SDL_VideoData *) _this->driverdata;
    Bool xkb_repeat = data->im_xkb_repeat;

${open_im}}

/* Opens the input method, once, and gives the windows that have none their input contexts, as
   X11_CreateWindow gives them to windows made later. */
void
X11_OpenIMForWindows(_THIS)
{
#ifdef X_HAVE_UTF8_STRING
    SDL_VideoData *videodata = (SDL_VideoData *) _this->driverdata;
    int i;

    if (!videodata || videodata->im_tried || videodata->numwindows == 0 || !SDL_X11_HAVE_UTF8) {
        return;
    }
    videodata->im_tried = SDL_TRUE;
    X11_OpenIM(_this);
    if (!videodata->im) {
        return;
    }
    for (i = 0; i < videodata->numwindows; ++i) {
        SDL_WindowData *data = videodata->windowlist[i];
        if (data && !data->ic) {
            data->ic =
                X11_XCreateIC(videodata->im, XNClientWindow, data->xwindow,
                           XNFocusWindow, data->xwindow,
                           XNInputStyle, XIMPreeditNothing | XIMStatusNothing, NULL);
            if (data->ic && SDL_GetKeyboardFocus() == data->window) {
                X11_XSetICFocus(data->ic);
            }
        }
    }
#endif
}

void
X11_StartTextInput(_THIS)
{
    X11_ResetXIM(_this);
}")
endif()

set(x11keyboardh src/video/x11/SDL_x11keyboard.h)
replace_once(${x11keyboardh}
  "extern void X11_StartTextInput(_THIS);"
  "extern void X11_StartTextInput(_THIS);
extern void X11_OpenIMForWindows(_THIS);")

replace_once(${framebuffer}
  "int
X11_UpdateWindowFramebuffer(_THIS, SDL_Window * window, const SDL_Rect * rects,
                            int numrects)
{"
  "static int
X11_SendWindowFramebuffer(_THIS, SDL_Window * window, const SDL_Rect * rects, int numrects);

int
X11_UpdateWindowFramebuffer(_THIS, SDL_Window * window, const SDL_Rect * rects,
                            int numrects)
{
    const int sent = X11_SendWindowFramebuffer(_this, window, rects, numrects);

    /* The first frame is on its way: now what the window did not wait for. */
    X11_OpenIMForWindows(_this);
    return sent;
}

static int
X11_SendWindowFramebuffer(_THIS, SDL_Window * window, const SDL_Rect * rects, int numrects)
{")
