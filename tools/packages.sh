# The Debian packages the game needs to build and run, and the extra ones its tests need.
# SDL is built from its source with the game (cmake/sdl.cmake): the headers of the libraries that
# it opens are what it needs here.
BUILD_PACKAGES=(build-essential cmake ninja-build pkg-config ca-certificates libpng-dev zlib1g-dev
                console-setup-linux hershey-fonts-data
                libx11-dev libxext-dev libxcursor-dev libxi-dev libxfixes-dev libxrandr-dev
                libxss-dev libasound2-dev libpulse-dev libudev-dev libdbus-1-dev)
TEST_PACKAGES=(googletest libgtest-dev xvfb xdotool xauth openbox
               desktop-file-utils appstream lintian)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# The web version: Debian's emscripten builds it, Debian's Chromium runs its tests.
WEB_PACKAGES=(emscripten chromium)
