// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace fartolet::ui {

// The platform's own style, less the one picture that Qt would read from a
// file while the window is made, and with message texts that are not to be
// selected, and the standard face (fonts.h) for whatever names no font of
// its own: see style.cpp. Call before any window.
void InstallStyle();

} // namespace fartolet::ui
