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

} // namespace fartolet::ui
