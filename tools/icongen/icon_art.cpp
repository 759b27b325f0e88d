// SPDX-License-Identifier: GPL-2.0-or-later
#include "icon_art.h"

#include <png.h>

#include "app/program.h"
#include "hosts/headless/headless_host.h"
#include "platform/palette.h"
#include "playfield/cells.h"
#include "playfield/piece_catalogue.h"

namespace morvex {

namespace {

struct IconCell {
    int column, row;
    bool piece;
    int number;  // the piece (1..15), or the stack block's colour
};

// From 48 pixels up, a 4x4 grid: a piece of four cells falling over two rows of the stack.
constexpr int kLargeGrid = 4;
constexpr IconCell kLargeCells[] = {
    {1, 0, true, 5},       {2, 0, true, 5},       {0, 1, true, 5},
    {1, 1, true, 5},  // the falling piece
    {0, 2, false, kRed},   {3, 2, false, kGreen}, {0, 3, false, kBlue},
    {1, 3, false, kBrown}, {2, 3, false, kCyan},  {3, 3, false, kMagenta},
};

// Below, a 3x3 grid, so that a cell keeps its edges at 16 pixels: three cells of the piece over
// a row of the stack with the gap it falls towards.
constexpr int kSmallGrid = 3;
constexpr int kLargestSmallSize = 32;
constexpr IconCell kSmallCells[] = {
    {1, 0, true, 5},     {2, 0, true, 5},      {1, 1, true, 5},  // the falling piece
    {0, 2, false, kRed}, {2, 2, false, kBlue}, {2, 1, false, kGreen},
};

// The cells on a page cleared to the ground colour.
std::vector<uint8_t> drawnOn(int ground, int size) {
    HeadlessHost host;
    Program program(host, ".");
    program.screen.openGraphics();
    program.screen.setFillColour(ground);
    program.screen.fillBar(0, 0, size - 1, size - 1);
    const bool small = size <= kLargestSmallSize;
    const int grid = small ? kSmallGrid : kLargeGrid;
    const int cell = size / grid;
    const int margin = (size - cell * grid) / 2;
    program.cellGeometry = {static_cast<int16_t>(cell), static_cast<int16_t>(cell)};
    auto draw = [&](const IconCell& c) {
        const int x = margin + c.column * cell, y = margin + c.row * cell;
        if (c.piece)
            drawPieceCell(program, x, y, cell, cell, pieceFillColour(c.number),
                          pieceEdgeColour(c.number));
        else
            drawGarbageCell(program, x, y, c.number);
    };
    if (small)
        for (const IconCell& c : kSmallCells) draw(c);
    else
        for (const IconCell& c : kLargeCells) draw(c);
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels[static_cast<size_t>(y) * size + x] =
                static_cast<uint8_t>(program.screen.readPixel(x, y));
    return pixels;
}

}  // namespace

// The cells are told from the ground by drawing them on two grounds: a cell's pixel is the same
// on both, whatever colours the cell styles use.
IconPicture iconPicture(int size) {
    IconPicture picture;
    picture.size = size;
    const std::vector<uint8_t> onBlack = drawnOn(kBlack, size);
    const std::vector<uint8_t> onWhite = drawnOn(kWhite, size);
    picture.indices = onBlack;
    picture.opaque.resize(onBlack.size());
    for (size_t i = 0; i < onBlack.size(); ++i) picture.opaque[i] = onBlack[i] == onWhite[i];
    return picture;
}

bool writeIconPng(const std::string& path, int size) {
    const IconPicture picture = iconPicture(size);
    std::vector<uint8_t> rgba(picture.indices.size() * 4);
    for (size_t i = 0; i < picture.indices.size(); ++i) {
        const uint32_t rgb = kPaletteRgb[picture.indices[i] & 15];
        rgba[4 * i] = static_cast<uint8_t>(rgb >> 16);
        rgba[4 * i + 1] = static_cast<uint8_t>(rgb >> 8);
        rgba[4 * i + 2] = static_cast<uint8_t>(rgb);
        rgba[4 * i + 3] = picture.opaque[i] ? 255 : 0;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

}  // namespace morvex
