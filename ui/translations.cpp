// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "translations.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace fartolet::ui {

void InstallRussianTranslations(QApplication &app) {
    // The application is the parent because installTranslator() takes no ownership, and the
    // translator must outlive this call for its texts to be found.
    auto *translator = new QTranslator(&app);
    // Naming the file outright, without a QLocale, keeps the user's locale out of the choice; a
    // failed load installs nothing.
    if (translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace fartolet::ui
