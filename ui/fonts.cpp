// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace fartolet::ui {

QFont StandardFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    return font;
}

std::jthread ReadFontConfiguration() {
    // FcInit keeps what it reads as fontconfig's current configuration,
    // which Qt's font database then takes as it is.
    return std::jthread([] { FcInit(); });
}

QStringList HeavyFamilies() {
    return {QStringLiteral("Arial Black"), QStringLiteral("Inter"), QStringLiteral("DejaVu Sans")};
}

QFont HeavyFont(int pixelSize, const QStringList &families) {
    // The first of the families installed (see HeavyFamilies): Arial Black
    // is itself the heavy face, so asking for the heaviest weight finds it
    // as it is, and the best the others have. The font database's list of
    // families tells which is installed without loading any font; the font
    // then names that one alone, since Qt would otherwise look for each one
    // missing before it, with a search of fontconfig's fallbacks for each, a
    // good share of the start-up.
    const QStringList installed = QFontDatabase::families();
    const auto chosen = std::find_if(families.begin(), families.end(), [&installed](const QString &family) {
        return installed.contains(family, Qt::CaseInsensitive);
    });
    QFont font;
    font.setFamilies(chosen == families.end() ? families : QStringList{*chosen});
    font.setWeight(QFont::Black);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    // DejaVu Sans Bold, the last resort, runs a good tenth wider than the
    // heavy faces: at the status line's size «БОЛЬШОЙ ВЫИГРЫШ» would fill
    // all of its 291 px. A pixel in 23 smaller leaves room at either side.
    if (chosen != families.end() && *chosen == QLatin1String("DejaVu Sans"))
        font.setPixelSize(pixelSize * 22 / 23);
    return font;
}

} // namespace fartolet::ui
