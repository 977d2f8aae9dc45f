// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QApplication;

namespace fartolet::ui {

// Qt's own texts (the counter boxes' context menu, the buttons of message
// boxes) in Russian, whatever the user's locale. Where Qt's Russian
// translations are not installed, Qt's English texts stay.
void InstallRussianTranslations(QApplication &app);

} // namespace fartolet::ui
