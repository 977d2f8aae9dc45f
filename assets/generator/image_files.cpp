// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "image_files.h"

#include <cstddef>
#include <stdexcept>

#include <zlib.h>

namespace fartolet::assets {

namespace {

void put16(std::string &out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string &out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void put32BigEndian(std::string &out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

// BITMAPINFOHEADER: size, width, height, planes, bits, compression, image
// size, resolution (unset), colours used, colours important.
void putInfoHeader(std::string &out, int width, int height, int bits, std::uint32_t imageSize, int colours) {
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));
    put16(out, 1);
    put16(out, static_cast<unsigned>(bits));
    put32(out, 0);
    put32(out, imageSize);
    put32(out, 0);
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(colours));
    put32(out, 0);
}

std::uint32_t crc32(const std::string &bytes, std::size_t from) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        crc ^= static_cast<std::uint8_t>(bytes[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putChunk(std::string &out, const char *type, const std::string &data) {
    put32BigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out += type;
    out += data;
    put32BigEndian(out, crc32(out, typeAt));
}

} // namespace

std::string WriteBmp(const RgbImage &image) {
    const int rowBytes = (image.width * 3 + 3) / 4 * 4;
    const auto imageSize = static_cast<std::uint32_t>(rowBytes * image.height);
    std::string out = "BM";
    put32(out, 54 + imageSize);
    put32(out, 0);
    put32(out, 54);
    putInfoHeader(out, image.width, image.height, 24, imageSize, 0);
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb &p = image.at(x, y);
            out += static_cast<char>(p.b);
            out += static_cast<char>(p.g);
            out += static_cast<char>(p.r);
        }
        out.append(static_cast<std::size_t>(rowBytes - image.width * 3), '\0');
    }
    return out;
}

std::string WriteIco(const IconPixels &icon) {
    constexpr int kSize = 32;
    constexpr std::uint32_t kColourBytes = kSize * kSize / 2; // 4 bits a pixel
    constexpr std::uint32_t kMaskBytes = kSize * kSize / 8;   // rows of 4 bytes, no padding needed
    constexpr std::uint32_t kImageBytes = 40 + 16 * 4 + kColourBytes + kMaskBytes;

    std::string out;
    put16(out, 0); // reserved
    put16(out, 1); // an icon, not a cursor
    put16(out, 1); // one image
    out += static_cast<char>(kSize);
    out += static_cast<char>(kSize);
    out += static_cast<char>(16); // colours
    out += '\0';
    put16(out, 1); // planes
    put16(out, 4); // bits a pixel
    put32(out, kImageBytes);
    put32(out, 22); // the image follows this 6 + 16 byte directory

    // The height counts the colour rows and the mask rows together.
    putInfoHeader(out, kSize, 2 * kSize, 4, kColourBytes + kMaskBytes, 0);
    for (const Rgb &c : kStandardPalette) {
        out += static_cast<char>(c.b);
        out += static_cast<char>(c.g);
        out += static_cast<char>(c.r);
        out += '\0';
    }
    for (int y = kSize - 1; y >= 0; --y)
        for (int x = 0; x < kSize; x += 2)
            out += static_cast<char>(icon[y][x] << 4 | icon[y][x + 1]);
    out.append(kMaskBytes, '\0');
    return out;
}

std::string WritePng(const std::vector<std::array<std::uint8_t, 4>> &rgba, int width, int height) {
    std::string out = "\x89PNG\r\n\x1a\n";

    std::string header;
    put32BigEndian(header, static_cast<std::uint32_t>(width));
    put32BigEndian(header, static_cast<std::uint32_t>(height));
    header += '\x08'; // bit depth
    header += '\x06'; // RGBA
    header += std::string(3, '\0');
    putChunk(out, "IHDR", header);

    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0'; // no filter
        for (int x = 0; x < width; ++x)
            for (const std::uint8_t v : rgba[static_cast<std::size_t>(y * width + x)])
                raw += static_cast<char>(v);
    }

    // zlib at its best compression. Its deflate has matched the same way for
    // many releases (Debian 12's zlib 1.2.13 and Debian 13's 1.3.1 give the
    // same bytes), which the test comparing the committed pictures with the
    // generator's relies on.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string z(size, '\0');
    if (compress2(reinterpret_cast<Bytef *>(z.data()), &size, reinterpret_cast<const Bytef *>(raw.data()),
                  static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib cannot compress the picture");
    z.resize(size);
    putChunk(out, "IDAT", z);
    putChunk(out, "IEND", "");
    return out;
}

} // namespace fartolet::assets
