# The Debian packages the game needs to build and run, and the extra ones its tests need.
BUILD_PACKAGES=(build-essential cmake ninja-build pkg-config libsdl2-dev libpng-dev zlib1g-dev
                console-setup-linux hershey-fonts-data)
TEST_PACKAGES=(googletest libgtest-dev xvfb xdotool xauth openbox
               desktop-file-utils appstream lintian)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# The web version: Debian's emscripten builds it, Debian's Chromium runs its tests.
WEB_PACKAGES=(emscripten chromium)
