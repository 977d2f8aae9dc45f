// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The committed pictures as ready pixels, compiled into the program by the
// build from the files under assets/.
#pragma once

#include <cstdint>

namespace fartolet::ui {

struct PictureData {
    int width;
    int height;
    const std::uint32_t *pixels; // 0xAARRGGBB, top row first
};

namespace pictures {
extern const PictureData lemon, grapes, banana, apple;
extern const PictureData lemon2x, grapes2x, banana2x, apple2x;
extern const PictureData icon, icon64, icon128, icon256;
} // namespace pictures

} // namespace fartolet::ui
