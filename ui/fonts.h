// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The two faces the windows use.
#pragma once

#include <QFont>
#include <QStringList>

namespace fartolet::ui {

// The small sans-serif face of every control that names no font of its own:
// 12 px, which is 9 points at 96 dots per inch, the size of a Unix desktop's
// dialog text. At that size the captions wrap as the window is laid out for.
QFont StandardFont();

// The heavy faces of the headings, the first one installed taken: Arial
// Black, then Inter, then DejaVu Sans, each at its heaviest weight.
QStringList HeavyFamilies();
QFont HeavyFont(int pixelSize, const QStringList &families = HeavyFamilies());

} // namespace fartolet::ui
