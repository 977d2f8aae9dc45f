// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Bringing a window forward on Wayland in the player's name.
#pragma once

class QWindow;

namespace fartolet::ui {

// Asks the Wayland compositor to activate `window`, as the player's last
// click or key press in the program's focused window asks for it (the
// xdg-activation protocol). Where the focus is still on a menu's popup that
// has gone, the request waits, two seconds at most, until the compositor has
// given it back to the window the menu belongs to; where the compositor has
// taken it off the popup and given it to no one, a fifth of a second, and
// then asks in the name of that window. False where the compositor offers
// no activation: Qt's own request is then all there is.
bool RequestActivation(QWindow *window);

// Starts following the player's clicks and key presses for the requests
// above, on Wayland: call once a window of the program is shown, for the
// serial of a press that comes before the first request.
void WatchInputForActivation();

} // namespace fartolet::ui
