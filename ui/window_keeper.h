// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps one of the game's windows as it is designed, on whatever desktop it
// runs: X11 under any window manager, or a Wayland compositor.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QTimer>

class QWidget;
class QWindow;

namespace fartolet::ui {

class WindowKeeper final : public QObject {
    Q_OBJECT

public:
    // Keeps `window`, of fixed size already, from now on: its client area's
    // top-left corner goes to `clientArea` on the screen before it is first
    // shown (see place()), and from its first show on it stays at its size
    // and in the normal state, whatever the desktop asks (see
    // leaveLargeState() and holdsSize()). The window owns its keeper.
    WindowKeeper(QWidget *window, QPoint clientArea);

    // Brings the window back to the front from any state, minimised
    // included. On Wayland a window in view stays where it is, and comes
    // forward where the compositor grants Qt's request for activation.
    void bringToFront();

    // Brings the window back into view where it may be out of it: on X11
    // where it is minimised; on Wayland, which does not tell, in any state
    // but closed.
    void keepInView();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place(QPoint clientArea);
    void watch(QWindow *handle);
    void leaveLargeState();
    void askForNormalState();
    void askAgainWhileLarge();
    bool holdsSize(QSize size);

    QWidget *const window_;
    const QSize size_;
    QPointer<QWindow> handle_;
    // Wayland: the program itself minimised the window (see bringToFront).
    bool minimised_ = false;
    // Wayland: the states the compositor last gave the window, and the
    // pause before the normal state is asked for again while they are large.
    Qt::WindowStates given_;
    QTimer askAgain_;
};

} // namespace fartolet::ui
