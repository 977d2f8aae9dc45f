// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Which of Qt's platforms the windows are on: X11 or Wayland.
#pragma once

namespace fartolet::ui {

// Whether the windows are on a Wayland compositor, where a program learns
// and may ask for less about its windows than on X11.
bool OnWayland();

// Whether Qt, once started, will choose its Wayland platform: the one that
// QT_QPA_PLATFORM names first, or else Wayland wherever a compositor is
// announced (WAYLAND_DISPLAY, or a session of type wayland), as Qt decides
// it. For what must be settled before Qt starts.
bool HeadedForWayland();

// Where Qt would go to a Wayland compositor that draws no caption bars
// (mutter and GNOME Shell, weston), the windows go to the desktop's X server
// (XWayland) instead, where there is one: there the window manager draws
// the caption bar as each window asks. Qt's own caption bar on Wayland has
// a maximise button whatever the window asks (Qt 6.4), and a double-click
// on it maximises the window for at least one frame. Called before Qt
// starts; a platform that the player or the session names stands, and
// where the X server cannot be reached Qt still goes to Wayland.
void ChoosePlatform();

} // namespace fartolet::ui
