// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The four reel pictures and the icon, built into the program.
#pragma once

#include "game/form1_state.h"

#include <QIcon>
#include <QPixmap>

namespace fartolet::ui {

// The picture of a symbol, from the pixels compiled into the program. Called once
// for each symbol when the main window is made; the reels then share it.
// On a screen of a higher pixel density (a device pixel ratio above 1) the
// picture drawn at twice the size serves, brought to the screen's pixels.
QPixmap LoadSymbolPicture(game::Symbol symbol, qreal devicePixelRatio = 1.0);

// The icon as drawn at 32, 64, 128 and 256 pixels: the window's own, and
// the larger ones for screens of a higher pixel density, large task bars
// and window switchers.
QIcon ProgramIcon();

// The icon at 32 and 64 pixels alone, for a window's first frame: the 128
// and 256 px pictures are some 350 KB for the X server to take in before
// the window is mapped.
QIcon StartingIcon();

// Gives the window the whole ProgramIcon once its first frame is out, for
// the task bars and switchers that show it large. Call it once the window
// is shown.
void HandOverProgramIcon(QWidget *window);

} // namespace fartolet::ui
