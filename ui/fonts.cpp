// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fonts.h"

#include <QFontInfo>
#include <QStringList>

namespace fartolet::ui {

QFont StandardFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    return font;
}

QStringList HeavyFamilies() {
    return {QStringLiteral("Arial Black"), QStringLiteral("Inter"), QStringLiteral("DejaVu Sans")};
}

QFont HeavyFont(int pixelSize, const QStringList &families) {
    // The first of the families installed (see HeavyFamilies): Arial Black
    // is itself the heavy face, so asking for the heaviest weight finds it
    // as it is, and the best the others have. Qt walks the list itself:
    // asking the font database family by family would cost two searches of
    // fontconfig's rules, a quarter of the start-up.
    QFont font;
    font.setFamilies(families);
    font.setWeight(QFont::Black);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    // DejaVu Sans Bold, the last resort, runs a good tenth wider than the
    // heavy faces: at the status line's size «БОЛЬШОЙ ВЫИГРЫШ» would fill
    // all of its 291 px. A pixel in 23 smaller leaves room at either side.
    // For the other faces, what is found here is what the first paint
    // would look for, and Qt keeps it for that paint.
    if (QFontInfo(font).family() == QLatin1String("DejaVu Sans"))
        font.setPixelSize(pixelSize * 22 / 23);
    return font;
}

} // namespace fartolet::ui
