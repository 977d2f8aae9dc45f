// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform.h"

#include <QByteArray>
#include <QGuiApplication>

#include <cstring>
#include <wayland-client.h>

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

namespace {

// Whether the compositor offers to draw the caption bars itself
// (xdg-decoration, the one protocol for it that Qt speaks): a connection of
// its own, asked for the compositor's globals once and closed.
bool CompositorDrawsCaptions(bool &reached) {
    wl_display *display = wl_display_connect(nullptr);
    reached = display != nullptr;
    if (display == nullptr)
        return false;
    bool offered = false;
    static const wl_registry_listener listener = {
        [](void *data, wl_registry *, uint32_t, const char *interface, uint32_t) {
            if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0)
                *static_cast<bool *>(data) = true;
        },
        [](void *, wl_registry *, uint32_t) {},
    };
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &offered);
    reached = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return offered;
}

} // namespace

void ChoosePlatform() {
    // A socket handed down (WAYLAND_SOCKET) serves one connection only,
    // and that one is Qt's.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !HeadedForWayland() ||
        qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return;
    bool reached = false;
    if (CompositorDrawsCaptions(reached) || !reached)
        return;
    qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}

} // namespace fartolet::ui
