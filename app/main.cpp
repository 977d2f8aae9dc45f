// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/accessibility.h"
#include "ui/fonts.h"
#include "ui/form1.h"
#include "ui/platform.h"
#include "ui/style.h"
#include "ui/symbol_pictures.h"
#include "ui/translations.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[]) {
    // The game takes no command line. Qt sees the program's name alone, so
    // that its own options (-reverse, -style, -qwindowtitle ...) cannot
    // change the windows.
    // Nothing in the game takes typed text (the counter boxes are read-only),
    // so no input-method plugin is loaded: that saves a plugin, a millisecond
    // and a hundred kilobytes at start. Keys still reach the buttons as keys.
    // On X11 that takes QT_IM_MODULE=none; without it Qt loads its compose
    // plugin. On Wayland "none" makes Qt load that very plugin, as its
    // fallback for an input method it cannot find; "wayland" names the
    // compositor's text-input protocol, which Qt has built in (only a
    // compositor without that protocol still gets the compose plugin). Either
    // keeps out whatever input method the session names (ibus, fcitx).
    // Which platform it is is settled first.
    fartolet::ui::ChoosePlatform();
    qputenv("QT_IM_MODULE", fartolet::ui::HeadedForWayland() ? QByteArrayLiteral("wayland") : QByteArrayLiteral("none"));

    // fontconfig reads its configuration meanwhile, and is done before the
    // first font is asked for (fonts.h).
    std::jthread fontConfiguration = fartolet::ui::ReadFontConfiguration();

    char name[] = "fartolet";
    int qtArgc = 1;
    char *qtArgv[] = {argc > 0 && argv[0] ? argv[0] : name, nullptr};
    QApplication app(qtArgc, qtArgv);
    fontConfiguration.join();
    fartolet::ui::InstallRussianTranslations(app);
    fartolet::ui::InstallAccessibility();
    fartolet::ui::InstallStyle();
    QApplication::setApplicationName(QStringLiteral("fartolet"));
    QApplication::setApplicationVersion(QStringLiteral(FARTOLET_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("fartolet"));
    // For the message boxes; the windows carry the icon of their own.
    QApplication::setWindowIcon(fartolet::ui::StartingIcon());

    fartolet::ui::Form1 window;
    window.show();
    const int exitCode = QApplication::exec();
    // The event loop ends only when the last window has closed or the player
    // chose «Выход»: the game is over then, and nothing is left to save. The
    // program ends at once, without taking its windows and Qt down: Qt's
    // Wayland plugin, closing its connection, waits for its reading thread,
    // which sway may leave waiting for ever for the connection's events.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
