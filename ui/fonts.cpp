// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fonts.h"

#include <QStringList>

namespace fartolet::ui {

QFont StandardFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    return font;
}

QFont HeavyFont(int pixelSize) {
    // Arial Black where it is installed, else Inter Black, else DejaVu Sans
    // Bold. Arial Black is itself the heavy face, so asking for the heaviest
    // weight finds it as it is, and the best the other two have. Qt walks
    // the list itself: asking the font database family by family would cost
    // two searches of fontconfig's rules, a quarter of the start-up.
    QFont font;
    font.setFamilies(QStringList{QStringLiteral("Arial Black"), QStringLiteral("Inter"), QStringLiteral("DejaVu Sans")});
    font.setWeight(QFont::Black);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace fartolet::ui
