// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform.h"

#include <QByteArray>
#include <QGuiApplication>

namespace fartolet::ui {

// Before a QGuiApplication exists the platform name is empty, so this gives false.
bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

bool HeadedForWayland() {
    const QByteArray requested = qgetenv("QT_QPA_PLATFORM");
    // "wayland;xcb" gives true and "xcb;wayland" false, whatever WAYLAND_DISPLAY says; an empty
    // value counts as unset.
    if (!requested.isEmpty())
        return requested.startsWith("wayland");
    return qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
}

} // namespace fartolet::ui
