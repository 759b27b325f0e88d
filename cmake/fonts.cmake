# The two fonts of the screen services, converted from Debian's font packages into C++ tables at
# build time, so the game needs no font file of its own at run time.
#
# The 8x8 bitmap font comes from console-setup-linux's VGA8 fonts. Each code page 437 byte takes
# its glyph from the first of these fonts that lists its code point. FullGreek-VGA8 goes first: it
# lists 244 of the 256 bytes, each with a glyph of its own. Uni2-VGA8 lists 248, but draws about
# forty of them with the glyph of another byte (double box lines as single ones, the triangles as
# arrows), so it only fills in the four Latin letters that FullGreek lacks.
# The stroked font is hershey-fonts-data's Roman Triplex.
# Other files can be given with -DMORVEX_BITMAP_FONTS="A.psf.gz;B.psf.gz" or
# -DMORVEX_STROKED_FONT=FILE.
set(MORVEX_BITMAP_FONTS
    "/usr/share/consolefonts/FullGreek-VGA8.psf.gz;/usr/share/consolefonts/Uni2-VGA8.psf.gz"
    CACHE STRING "8x8 PSF console fonts with Unicode tables, in order of preference")
set(MORVEX_STROKED_FONT "/usr/share/hershey-fonts/rowmant.jhf" CACHE FILEPATH
    "Hershey Roman Triplex font (.jhf)")

function(morvex_require_font file variable package)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR
      "Font file ${file} not found. It comes with Debian's package ${package}: install it "
      "(./tools/play and ./tools/test install missing packages, see the README), or give the "
      "file's place with -D${variable}=...")
  endif()
endfunction()
foreach(font IN LISTS MORVEX_BITMAP_FONTS)
  morvex_require_font("${font}" MORVEX_BITMAP_FONTS console-setup-linux)
endforeach()
morvex_require_font("${MORVEX_STROKED_FONT}" MORVEX_STROKED_FONT hershey-fonts-data)

if(CMAKE_CROSSCOMPILING)
  # The converter runs here, on the build machine: it is built with this machine's compiler, not
  # with the one that builds the game.
  find_program(MORVEX_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
  set(MORVEX_FONTGEN ${CMAKE_BINARY_DIR}/host-tools/morvex_fontgen)
  file(GLOB MORVEX_FONTGEN_HEADERS ${CMAKE_SOURCE_DIR}/tools/fontgen/*.h)
  add_custom_command(
    OUTPUT ${MORVEX_FONTGEN}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host-tools
    COMMAND ${MORVEX_HOST_CXX} -std=c++20 -O1 -I${CMAKE_SOURCE_DIR}/src
            ${CMAKE_SOURCE_DIR}/tools/fontgen/fontgen.cpp -lz -o ${MORVEX_FONTGEN}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/fontgen/fontgen.cpp ${MORVEX_FONTGEN_HEADERS}
            ${CMAKE_SOURCE_DIR}/src/platform/font_tables.h
    COMMENT "Building the font converter for the build machine"
    VERBATIM)
else()
  add_executable(morvex_fontgen ${CMAKE_SOURCE_DIR}/tools/fontgen/fontgen.cpp)
  target_include_directories(morvex_fontgen PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(morvex_fontgen PRIVATE ZLIB::ZLIB)
  set(MORVEX_FONTGEN morvex_fontgen)
endif()

set(MORVEX_FONT_DIR ${CMAKE_BINARY_DIR}/generated/fonts)
file(MAKE_DIRECTORY ${MORVEX_FONT_DIR})
add_custom_command(
  OUTPUT ${MORVEX_FONT_DIR}/default_font.cpp
  COMMAND ${MORVEX_FONTGEN} default ${MORVEX_FONT_DIR}/default_font.cpp ${MORVEX_BITMAP_FONTS}
  DEPENDS ${MORVEX_FONTGEN} ${MORVEX_BITMAP_FONTS}
  COMMENT "Converting the bitmap font"
  VERBATIM)
add_custom_command(
  OUTPUT ${MORVEX_FONT_DIR}/triplex_font.cpp
  COMMAND ${MORVEX_FONTGEN} triplex ${MORVEX_FONT_DIR}/triplex_font.cpp ${MORVEX_STROKED_FONT}
  DEPENDS ${MORVEX_FONTGEN} ${MORVEX_STROKED_FONT}
  COMMENT "Converting the stroked font"
  VERBATIM)

set(MORVEX_FONT_SOURCES ${MORVEX_FONT_DIR}/default_font.cpp ${MORVEX_FONT_DIR}/triplex_font.cpp)
