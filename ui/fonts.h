// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The two faces the windows use.
#pragma once

#include <QFont>
#include <QStringList>

#include <thread>

namespace fartolet::ui {

// The small sans-serif face of every control that names no font of its own:
// 12 px, which is 9 points at 96 dots per inch, the size of a Unix desktop's
// dialog text. At that size the captions wrap as the window is laid out for.
QFont StandardFont();

// The heavy faces of the headings, the first one installed taken: Arial
// Black, then Inter, then DejaVu Sans, each at its heaviest weight.
QStringList HeavyFamilies();
QFont HeavyFont(int pixelSize, const QStringList &families = HeavyFamilies());

// Has fontconfig read the system's font configuration (its XML files, a
// third of the work before the first frame) on a thread of its own, so that
// Qt can connect to the display meanwhile. Join the thread before the first
// font is asked for: a font asked for earlier would have Qt read it all
// again on its own.
std::jthread ReadFontConfiguration();

} // namespace fartolet::ui
