// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_keeper.h"

#include "activation.h"
#include "platform.h"

#include <QEvent>
#include <QLibraryInfo>
#include <QRect>
#include <QResizeEvent>
#include <QScreen>
#include <QVersionNumber>
#include <QWidget>
#include <QWindow>

namespace fartolet::ui {

namespace {

constexpr Qt::WindowStates kLargeStates = Qt::WindowMaximized | Qt::WindowFullScreen;

// The pauses before the normal state is asked for again on Wayland, while
// the compositor keeps a large state: they double from the first to the
// last, about six seconds in all.
constexpr int kFirstPause = 100;
constexpr int kLastPause = 3200;

} // namespace

WindowKeeper::WindowKeeper(QWidget *window, QPoint clientArea)
    : QObject(window), window_(window), size_(window->size()) {
    place(clientArea);
    askAgain_.setSingleShot(true);
    connect(&askAgain_, &QTimer::timeout, this, &WindowKeeper::askAgainWhileLarge);
    // The native window is made at the first show.
    window->installEventFilter(this);
}

void WindowKeeper::place(QPoint clientArea) {
    QRect place(clientArea, size_);
    const QScreen *screen = window_->screen();
    if (screen && screen->devicePixelRatio() > 1) {
        // At a larger scale the same place may leave the window partly off
        // a small screen: there it is moved as little as takes it into the
        // screen's available area, with room for a caption bar above and a
        // border below, in the logical pixels of the window; window
        // managers draw theirs at most this large at any scale.
        constexpr int kCaptionRoom = 32;
        constexpr int kBorderRoom = 8;
        const QRect room = screen->availableGeometry().adjusted(kBorderRoom, kCaptionRoom, -kBorderRoom, -kBorderRoom);
        if (place.right() > room.right())
            place.moveRight(room.right());
        if (place.bottom() > room.bottom())
            place.moveBottom(room.bottom());
        if (place.left() < room.left())
            place.moveLeft(room.left());
        if (place.top() < room.top())
            place.moveTop(room.top());
    }
    // The geometry of a window leaves its frame out, where move() would
    // count it in.
    window_->setGeometry(place);
}

void WindowKeeper::watch(QWindow *handle) {
    if (handle == nullptr || handle == handle_)
        return;
    handle_ = handle;
    handle->installEventFilter(this);
    if (OnWayland())
        QMetaObject::invokeMethod(this, &WatchInputForActivation, Qt::QueuedConnection);
    connect(handle, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
        if (state & Qt::WindowMinimized)
            minimised_ = true;
        if (state & kLargeStates)
            leaveLargeState();
    });
    connect(handle, &QWindow::activeChanged, this, [this] {
        if (handle_->isActive())
            minimised_ = false;
    });
}

bool WindowKeeper::eventFilter(QObject *watched, QEvent *event) {
    if (watched == window_ && event->type() == QEvent::Show)
        watch(window_->windowHandle());
    if (watched != handle_ || !OnWayland())
        return false;
    if (event->type() == QEvent::Resize)
        return holdsSize(static_cast<QResizeEvent *>(event)->size());
    if (event->type() == QEvent::WindowStateChange && event->spontaneous()) {
        given_ = handle_->windowStates();
        // A configure that ends a maximised state may leave the size it had.
        holdsSize(handle_->size());
    }
    return false;
}

// The fixed size reaches the desktop as the window's equal minimum and
// maximum size, which tells most window managers and compositors (mutter,
// KWin) that it cannot be maximised. But weston maximises a window of any
// size, sway makes any window full screen, Qt's own caption bar on Wayland
// has a maximise button whatever the window's flags, and any program may
// call showMaximized(): what gets through is undone here.
void WindowKeeper::leaveLargeState() {
    if (!OnWayland()) {
        // On X11 asking for the normal state again is enough.
        QMetaObject::invokeMethod(
            window_, [this] { window_->setWindowState(window_->windowState() & ~kLargeStates); },
            Qt::QueuedConnection);
        return;
    }
    // On Wayland the compositor decides the states, and Qt acknowledges its
    // configure before the program hears of the state. A full-screen window
    // may keep its own size (the compositor centres it: see holdsSize), but
    // the next frame of a maximised one must have the size the compositor
    // gave (xdg-shell; weston ends the connection otherwise), and a
    // compositor such as weston sends no new configure for a normal state
    // asked for before that frame. Qt 6.8 takes the size; Qt 6.4 bounds it
    // by the window's fixed size, which a maximised configure cannot be
    // answered with.
    const bool maximised = handle_->windowStates() & Qt::WindowMaximized;
    if (!maximised || QLibraryInfo::version() >= QVersionNumber(6, 5)) {
        // So the configure is taken, and, for a maximised window, one frame
        // is drawn at its size; the normal state asked for then goes out: Qt
        // sends it only for a state that a configure has applied. The
        // compositor answers with the normal state, and the window has its
        // own size again, in the place it had.
        QMetaObject::invokeMethod(window_, [this] { askForNormalState(); }, Qt::QueuedConnection);
        askAgain_.start(kFirstPause);
        return;
    }
    // Qt 6.4 could not draw that frame, so the request is withdrawn the one
    // way its public API allows: the window's Wayland surface is taken down
    // at once, and the compositor drops the state with it. The window is
    // shown afresh, in the normal state, on the next turn of the event loop,
    // once the caption bar that asked has finished its work.
    const bool reshow = window_->isVisible();
    if (reshow)
        window_->hide();
    given_ &= ~kLargeStates;
    QMetaObject::invokeMethod(
        window_,
        [this, reshow] {
            askForNormalState();
            if (reshow)
                window_->show();
        },
        Qt::QueuedConnection);
}

// The native window's state is the one that the compositor hears of, and
// the window's own the one its widgets go by (Qt 6.4 leaves it behind).
void WindowKeeper::askForNormalState() {
    handle_->setWindowStates(handle_->windowStates() & ~kLargeStates);
    window_->setWindowState(window_->windowState() & ~kLargeStates);
}

// A request that reaches the compositor between the program's answer to a
// configure and the frame that commits it may be taken as met already:
// weston then applies the large state at that frame and sends nothing more.
// On a busy machine the frame can come that late, so while the compositor
// keeps a large state the normal state is asked for again, after pauses that
// grow. Qt sends the request afresh each time: it compares it with the state
// that the last configure applied.
void WindowKeeper::askAgainWhileLarge() {
    if (!(given_ & kLargeStates))
        return;
    askForNormalState();
    if (askAgain_.interval() < kLastPause)
        askAgain_.start(askAgain_.interval() * 2);
}

// The size that a compositor configures is a bound, not an order, in the
// xdg-shell protocol, except for a maximised window: a tiled window (sway),
// one restored from full screen, one given less than its minimum, or a
// full-screen one, may keep its own size, and the compositor centres or
// clips it. Qt 6.4 keeps the window's fixed size by itself; later versions
// take whatever size comes. The window's widgets never see another size:
// the resize is taken here, before anything is painted at it, and the
// window's own size put back.
bool WindowKeeper::holdsSize(QSize size) {
    if ((handle_->windowStates() & Qt::WindowMaximized) || size == size_)
        return false;
    handle_->resize(size_);
    return true;
}

void WindowKeeper::bringToFront() {
    if (!OnWayland()) {
        window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window_->show();
        window_->raise();
        window_->activateWindow();
        return;
    }
    // Wayland tells a program neither that its window was minimised nor that
    // it came back, and gives it no request to bring a minimised window
    // back: only a surface made afresh is sure to be seen, and the
    // compositor places a new surface where it likes (weston anywhere at
    // random). What the program does know is when it asked for the
    // minimised state itself, as Qt's caption bar does for it: only such a
    // window is made afresh. A window in view keeps its surface, and with it
    // its place; one that the compositor minimised of its own accord
    // (GNOME's, KDE's) comes back where the compositor grants Qt's request
    // for activation.
    if (minimised_ && window_->isVisible()) {
        window_->hide();
        minimised_ = false;
    }
    window_->show();
    window_->raise();
    if (!RequestActivation(window_->windowHandle()))
        window_->activateWindow();
}

void WindowKeeper::keepInView() {
    // A window that was closed stays closed.
    if (window_->isVisible() && (OnWayland() || window_->isMinimized()))
        bringToFront();
}

} // namespace fartolet::ui
