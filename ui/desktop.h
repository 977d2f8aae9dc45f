// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the two windows need from the desktop they run on, wherever that is:
// X11 under any window manager, or Wayland.
#pragma once

class QApplication;
class QLabel;
class QPoint;
class QWidget;

namespace fartolet::ui {

// Whether the windows are on a Wayland compositor, where a program learns
// and may ask for less about its windows than on X11.
bool OnWayland();

// Whether Qt, once started, will choose its Wayland platform: the one that
// QT_QPA_PLATFORM names first, or else Wayland wherever a compositor is
// announced (WAYLAND_DISPLAY, or a session of type wayland), as Qt decides
// it. For what must be settled before Qt starts.
bool HeadedForWayland();

// Places a window of fixed size, before it is first shown, with its client
// area's top-left corner at `clientArea` on the screen. At a scale of 1
// that is the place itself. At a larger scale the same place may leave the
// window partly off a small screen: there it is moved as little as takes it,
// with room for a window manager's frame, into the screen's available area.
void PlaceOnScreen(QWidget *window, QPoint clientArea);

// Keeps a window of fixed size out of the maximised and full-screen states,
// whoever asks for them: the caption bar, the compositor or the window
// manager. Called once the window has its native window.
void KeepNormalState(QWidget *window);

// Brings a window back to the front from any state, minimised included. On
// Wayland a window in view stays where it is: it comes forward where the
// compositor offers activation.
void BringToFront(QWidget *window);

// Qt's own texts (the counter boxes' context menu, the buttons of message
// boxes) in Russian, whatever the user's locale. Where Qt's Russian
// translations are not installed, Qt's English texts stay.
void InstallRussianTranslations(QApplication &app);

// Tells screen readers that the About window is a dialog, and, before Qt
// 6.8, that the labels that bring messages are notifications; from Qt 6.8
// on such a label keeps its own role and Announce speaks for it.
void InstallAccessibility();

// Makes the label one whose messages screen readers present as they
// appear, wherever the keyboard focus is (see Announce).
void MakeMessageLabel(QLabel *label);

// Has screen readers present the message that a message label shows now,
// without the keyboard focus moving: call once its text is set and it is
// shown. cameIntoView: the label was hidden until now.
void Announce(QLabel *label, bool cameIntoView);

// The platform's own style, less the one picture that Qt would read from a
// file while the window is made: see desktop.cpp. Call before any window.
void InstallStyle();

} // namespace fartolet::ui
