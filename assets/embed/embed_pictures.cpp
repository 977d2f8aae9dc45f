// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Turns the committed pictures into pixel data compiled into the program, so
// that the game decodes nothing and loads no image plugin when it starts:
//   embed_pictures OUTPUT.cpp NAME=FILE...
// It reads exactly the forms the picture generator writes: 24-bit BMP, the
// 16-colour ICO, and 8-bit RGBA PNG of unfiltered rows. Each picture becomes
// 0xAARRGGBB words, top row first, which Qt shows as they are.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

std::uint32_t le(const std::string &b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<std::uint8_t>(b.at(at + static_cast<std::size_t>(i)));
    return v;
}

std::uint32_t be32(const std::string &b, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = v << 8 | static_cast<std::uint8_t>(b.at(at + i));
    return v;
}

std::uint32_t opaque(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return 0xFF000000u | r << 16 | g << 8 | b; }

Picture readBmp(const std::string &b) {
    if (b.substr(0, 2) != "BM" || le(b, 28, 2) != 24 || le(b, 30, 4) != 0)
        throw std::runtime_error("not an uncompressed 24-bit BMP");
    Picture p{static_cast<int>(le(b, 18, 4)), static_cast<int>(le(b, 22, 4)), {}};
    const std::size_t offset = le(b, 10, 4);
    const std::size_t row = (static_cast<std::size_t>(p.width) * 3 + 3) / 4 * 4;
    for (int y = 0; y < p.height; ++y) {
        const std::size_t start = offset + static_cast<std::size_t>(p.height - 1 - y) * row; // bottom row first
        for (int x = 0; x < p.width; ++x) {
            const std::size_t at = start + static_cast<std::size_t>(x) * 3;
            p.pixels.push_back(opaque(le(b, at + 2, 1), le(b, at + 1, 1), le(b, at, 1)));
        }
    }
    return p;
}

Picture readIco(const std::string &b) {
    if (le(b, 2, 2) != 1 || le(b, 4, 2) != 1 || le(b, 12, 2) != 4)
        throw std::runtime_error("not a single 16-colour icon");
    const std::size_t image = le(b, 18, 4);
    Picture p{static_cast<int>(le(b, image + 4, 4)), static_cast<int>(le(b, image + 8, 4)) / 2, {}};
    const std::size_t palette = image + le(b, image, 4);
    const std::size_t colours = palette + 16 * 4;
    const std::size_t row = (static_cast<std::size_t>(p.width) / 2 + 3) / 4 * 4;
    const std::size_t maskRow = (static_cast<std::size_t>(p.width) / 8 + 3) / 4 * 4;
    const std::size_t mask = colours + row * static_cast<std::size_t>(p.height);
    for (int y = 0; y < p.height; ++y) {
        const auto stored = static_cast<std::size_t>(p.height - 1 - y);
        for (int x = 0; x < p.width; ++x) {
            const auto byte = le(b, colours + stored * row + static_cast<std::size_t>(x) / 2, 1);
            const std::size_t entry = palette + 4 * ((x % 2 == 0) ? byte >> 4 : byte & 0xF);
            const bool transparent = le(b, mask + stored * maskRow + static_cast<std::size_t>(x) / 8, 1) &
                                     (0x80u >> (x % 8));
            const std::uint32_t c = opaque(le(b, entry + 2, 1), le(b, entry + 1, 1), le(b, entry, 1));
            p.pixels.push_back(transparent ? 0 : c);
        }
    }
    return p;
}

Picture readPng(const std::string &b) {
    if (b.substr(0, 8) != "\x89PNG\r\n\x1a\n")
        throw std::runtime_error("not a PNG");
    Picture p;
    std::string z;
    for (std::size_t at = 8; at + 8 <= b.size();) {
        const std::size_t length = be32(b, at);
        const std::string type = b.substr(at + 4, 4);
        if (type == "IHDR") {
            p.width = static_cast<int>(be32(b, at + 8));
            p.height = static_cast<int>(be32(b, at + 12));
            if (b[at + 16] != 8 || b[at + 17] != 6)
                throw std::runtime_error("not 8-bit RGBA");
        } else if (type == "IDAT") {
            z += b.substr(at + 8, length);
        }
        at += 12 + length;
    }
    const std::size_t row = 1 + static_cast<std::size_t>(p.width) * 4;
    std::string raw(row * static_cast<std::size_t>(p.height), '\0');
    uLongf size = static_cast<uLongf>(raw.size());
    if (uncompress(reinterpret_cast<Bytef *>(raw.data()), &size, reinterpret_cast<const Bytef *>(z.data()),
                   static_cast<uLong>(z.size())) != Z_OK ||
        size != raw.size())
        throw std::runtime_error("the picture's data do not inflate to its size");
    for (int y = 0; y < p.height; ++y) {
        const std::size_t start = static_cast<std::size_t>(y) * row;
        if (raw.at(start) != 0)
            throw std::runtime_error("only unfiltered rows are read");
        for (int x = 0; x < p.width; ++x) {
            const std::size_t at = start + 1 + static_cast<std::size_t>(x) * 4;
            p.pixels.push_back(le(raw, at + 3, 1) << 24 | le(raw, at, 1) << 16 | le(raw, at + 1, 1) << 8 |
                               le(raw, at + 2, 1));
        }
    }
    return p;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::cerr << "usage: embed_pictures OUTPUT.cpp NAME=FILE...\n";
        return 2;
    }
    std::string out = "// Made by embed_pictures from the committed pictures; do not edit.\n"
                      "#include \"ui/picture_data.h\"\n\nnamespace fartolet::ui::pictures {\n";
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto equals = argument.find('=');
        const std::string name = argument.substr(0, equals), path = argument.substr(equals + 1);
        std::ifstream in(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        Picture p;
        try {
            const std::string ending = path.substr(path.size() - 4);
            p = ending == ".bmp" ? readBmp(bytes) : ending == ".ico" ? readIco(bytes) : readPng(bytes);
            if (p.pixels.size() != static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height))
                throw std::runtime_error("cut short");
        } catch (const std::exception &e) {
            std::cerr << "embed_pictures: " << path << ": " << e.what() << '\n';
            return 1;
        }
        out += "\nnamespace {\nalignas(16) const std::uint32_t " + name + "Pixels[] = {";
        for (std::size_t k = 0; k < p.pixels.size(); ++k) {
            char word[16];
            std::snprintf(word, sizeof word, "%s0x%08X", k % 8 == 0 ? "\n    " : " ", p.pixels[k]);
            out += word;
            out += ',';
        }
        out += "\n};\n} // namespace\nconst PictureData " + name + "{" + std::to_string(p.width) + ", " +
               std::to_string(p.height) + ", " + name + "Pixels};\n";
    }
    out += "\n} // namespace fartolet::ui::pictures\n";
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << out;
    return file ? 0 : 1;
}
