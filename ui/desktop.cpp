// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QProxyStyle>
#include <QRect>
#include <QScreen>
#include <QTranslator>
#include <QVersionNumber>
#include <QWidget>
#include <QWindow>

namespace fartolet::ui {

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

bool HeadedForWayland() {
    const QByteArray requested = qgetenv("QT_QPA_PLATFORM");
    if (!requested.isEmpty())
        return requested.startsWith("wayland");
    return qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
}

namespace {

constexpr Qt::WindowStates kLargeStates = Qt::WindowMaximized | Qt::WindowFullScreen;

// Whether Qt's Wayland plugin takes the size that the compositor gives a
// maximised or full-screen window, as the xdg-shell protocol wants. Qt 6.4
// bounds it by the window's own minimum and maximum size instead, so a
// window of fixed size answers a maximised configure with its own size,
// and a compositor such as weston then ends the connection: "xdg_surface
// geometry does not match the configured maximized state". Qt 6.8 takes
// the size it is given.
bool WaylandTakesConfiguredSize() { return QLibraryInfo::version() >= QVersionNumber(6, 5); }

// The window's native window the first time that a watch of this name asks
// for it, else none: the native window outlives a hide, and every show may
// ask again, but what watches it is connected once.
QWindow *FirstWatch(QWidget *window, const char *watch) {
    QWindow *handle = window->windowHandle();
    if (handle == nullptr || handle->property(watch).toBool())
        return nullptr;
    handle->setProperty(watch, true);
    return handle;
}

} // namespace

void PlaceOnScreen(QWidget *window, QPoint clientArea) {
    QRect place(clientArea, window->size());
    const QScreen *screen = window->screen();
    if (screen && screen->devicePixelRatio() > 1) {
        // Room for a caption bar above and a border below, in the logical
        // pixels of the window; window managers draw theirs at most this
        // large at any scale.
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
    window->setGeometry(place);
}

void KeepNormalState(QWidget *window) {
    QWindow *handle = FirstWatch(window, "fartolet.keepsNormalState");
    if (handle == nullptr)
        return;
    // The fixed size reaches the compositor as the toplevel's equal minimum
    // and maximum size, which tells most of them (mutter, KWin) that the
    // window cannot be maximised. Qt's own caption bar still draws a
    // maximise button whatever the window's flags, weston maximises a
    // window of any size, and any program may call showMaximized(): what
    // gets through is undone here.
    QObject::connect(handle, &QWindow::windowStateChanged, window, [window, handle](Qt::WindowState state) {
        if (!(state & kLargeStates))
            return;
        if (!OnWayland()) {
            // On X11 asking for the normal state again is enough.
            QMetaObject::invokeMethod(
                window, [window] { window->setWindowState(window->windowState() & ~kLargeStates); },
                Qt::QueuedConnection);
            return;
        }
        if (WaylandTakesConfiguredSize()) {
            // Qt sends xdg_toplevel.unset_maximized only for a state that a
            // configure has applied: asked for now, the normal state would
            // stay with Qt and the compositor's maximised configure would
            // still come. So the configure is taken, this signal comes again
            // with it, and the normal state asked for then goes out. The
            // compositor answers with the normal state, and Qt gives the
            // window back the size it had before, in the place it had.
            QMetaObject::invokeMethod(
                window, [handle] { handle->setWindowStates(handle->windowStates() & ~kLargeStates); },
                Qt::QueuedConnection);
            return;
        }
        // Qt 6.4 could not take that configure, so the request is withdrawn
        // the one way its public API allows: right here, before Qt has
        // flushed the request to the compositor, the window's Wayland
        // surface is taken down, and the compositor drops the request with
        // it. The window is shown afresh, in the normal state, on the next
        // turn of the event loop, once the caption bar that asked has
        // finished its work.
        const bool reshow = window->isVisible();
        if (reshow)
            window->hide();
        QMetaObject::invokeMethod(
            window, // a window gone by then takes the call with it
            [window, handle, reshow] {
                handle->setWindowStates(handle->windowStates() & ~kLargeStates);
                window->setWindowState(window->windowState() & ~kLargeStates);
                if (reshow)
                    window->show();
            },
            Qt::QueuedConnection);
    });
}

namespace {

constexpr char kMinimisedProperty[] = "fartolet.minimised";

// Wayland tells a program neither that its window was minimised nor that it
// came back, and gives it no request to bring a minimised window back: only
// a surface made afresh is sure to be seen, and the compositor places a new
// surface where it likes (weston anywhere at random). What the program does
// know is when it asked for the minimised state itself, as Qt's caption bar
// does for it: that is noted here, until the window is active again. A
// compositor that minimises a window of its own accord (GNOME's, KDE's)
// offers activation, which brings it back.
void WatchMinimising(QWidget *window) {
    QWindow *handle = FirstWatch(window, "fartolet.watchesMinimising");
    if (handle == nullptr)
        return;
    QObject::connect(handle, &QWindow::windowStateChanged, window, [handle](Qt::WindowState state) {
        if (state & Qt::WindowMinimized)
            handle->setProperty(kMinimisedProperty, true);
    });
    QObject::connect(handle, &QWindow::activeChanged, window, [handle] {
        if (handle->isActive())
            handle->setProperty(kMinimisedProperty, false);
    });
}

bool MinimisedOnWayland(const QWidget *window) {
    const QWindow *handle = window->windowHandle();
    return window->isVisible() && handle != nullptr && handle->property(kMinimisedProperty).toBool();
}

} // namespace

void BringToFront(QWidget *window) {
    if (OnWayland()) {
        // A window in view keeps its surface, and with it its place: it is
        // asked to come forward, which a compositor that offers activation
        // does. Only one that the program minimised is made afresh.
        if (MinimisedOnWayland(window)) {
            window->hide();
            window->windowHandle()->setProperty(kMinimisedProperty, false);
        }
        window->show();
        WatchMinimising(window);
        window->raise();
        window->activateWindow();
        return;
    }
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

void InstallRussianTranslations(QApplication &app) {
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        delete translator;
}

namespace {

constexpr char kMessageProperty[] = "fartoletMessageLabel";

// From Qt 6.8 on a program can ask screen readers to say a message. Before
// it, screen readers present a notification whenever it becomes showing
// (Orca with its role and its text), and there a message label is one.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#define FARTOLET_ANNOUNCEMENTS 1
#else
#define FARTOLET_ANNOUNCEMENTS 0
#endif

class NotificationLabel final : public QAccessibleWidget {
public:
    explicit NotificationLabel(QLabel *label) : QAccessibleWidget(label, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return static_cast<const QLabel *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *roles(const QString &className, QObject *object) {
    if (!object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("fartolet::ui::Form2"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Dialog);
    if (!FARTOLET_ANNOUNCEMENTS && className == QLatin1String("QLabel") && object->property(kMessageProperty).toBool())
        return new NotificationLabel(static_cast<QLabel *>(object));
    return nullptr;
}

// A menu bar asks its style, as it is made, for the arrow it would show if
// its menus did not fit. Qt's styles give an icon read from a file, and the
// first file read makes Qt load every image-format plugin it has (a
// megabyte and a few milliseconds of the start). The game's two menus
// always fit, so the arrow is never shown, and an empty icon does as well.
class NoFileIconsStyle final : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override {
        if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton)
            return {};
        return QProxyStyle::standardIcon(icon, option, widget);
    }
};

} // namespace

void InstallAccessibility() { QAccessible::installFactory(roles); }

void MakeMessageLabel(QLabel *label) { label->setProperty(kMessageProperty, true); }

void Announce(QLabel *label, bool cameIntoView) {
#if FARTOLET_ANNOUNCEMENTS
    Q_UNUSED(cameIntoView);
    QAccessibleAnnouncementEvent announcement(label, label->text());
    QAccessible::updateAccessibility(&announcement);
#else
    // A notification that came into view has said so as it was shown; one
    // that was in view already says so anew, and stays as it is.
    if (!cameIntoView) {
        QAccessibleEvent shown(label, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
#endif
}

void InstallStyle() { QApplication::setStyle(new NoFileIconsStyle); }

} // namespace fartolet::ui
