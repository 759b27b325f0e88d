# The Debian packages the game needs to build and run, and the extra ones its tests need.
BUILD_PACKAGES=(build-essential cmake ninja-build pkg-config libpng-dev zlib1g-dev libsdl2-dev
                console-setup-linux hershey-fonts-data)
# The window's tests run it under a private X server and under a headless Wayland compositor.
TEST_PACKAGES=(googletest libgtest-dev xvfb xdotool xauth openbox sway grim wtype
               desktop-file-utils appstream lintian dpkg-dev groff-base)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# The web version: Debian's emscripten builds it, Debian's Chromium runs its tests.
WEB_PACKAGES=(emscripten chromium)
