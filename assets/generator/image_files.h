// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Writers for the three file formats the game ships its pictures in. They lay
// out every byte themselves, so the files come out the same on every machine.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fartolet::assets {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb &, const Rgb &) = default;
};

// Top row first, as the pictures are drawn; the writers turn rows around
// where a format wants it.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;

    RgbImage(int w, int h, Rgb fill) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), fill) {}
    Rgb &at(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
    const Rgb &at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// The sixteen colours of the classic palette, in their index order.
inline constexpr std::array<Rgb, 16> kStandardPalette = {{
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
}};

// A 32 x 32 picture as indices into kStandardPalette, top row first.
using IconPixels = std::array<std::array<std::uint8_t, 32>, 32>;

// Uncompressed 24-bit BMP: 54 bytes of headers, bottom row first, each row
// padded to a multiple of four bytes.
std::string WriteBmp(const RgbImage &image);

// ICO with one 32 x 32, 16-colour image and an empty (all opaque) mask.
std::string WriteIco(const IconPixels &icon);

// PNG, 8-bit RGBA, unfiltered rows compressed with zlib at its best.
std::string WritePng(const std::vector<std::array<std::uint8_t, 4>> &rgba, int width, int height);

} // namespace fartolet::assets
