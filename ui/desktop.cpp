// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QLibraryInfo>
#include <QProxyStyle>
#include <QTranslator>
#include <QWidget>
#include <QWindow>

namespace fartolet::ui {

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void KeepNormalState(QWidget *window) {
    // Every show calls this, and the native window outlives a hide: it is
    // watched once.
    QWindow *handle = window->windowHandle();
    if (handle == nullptr || handle->property("fartolet.keepsNormalState").toBool())
        return;
    handle->setProperty("fartolet.keepsNormalState", true);
    QObject::connect(handle, &QWindow::windowStateChanged, window, [window](Qt::WindowState state) {
        if (!(state & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            return;
        // On X11 asking for the normal state again is enough. On Wayland it
        // is not: Qt's own caption bar (Qt 6.4's "bradient" decoration) has
        // a maximise button whatever the window's flags, and pressing it
        // sends xdg_toplevel.set_maximized at once. The compositor answers
        // with a configure for the maximised size, which a window of fixed
        // size cannot take, and a compositor such as weston then ends the
        // connection: "xdg_surface geometry does not match the configured
        // maximized state". Qt sends no unset_maximized before it has
        // applied that configure, so the request is withdrawn the one way
        // Qt's public API allows: right here, before Qt has flushed the
        // request to the compositor, the window's Wayland surface is taken
        // down, and the compositor drops the request with it. The window is
        // shown afresh, in the normal state, on the next turn of the event
        // loop, once the caption bar that asked has finished its work.
        const bool reshow = OnWayland() && window->isVisible();
        if (reshow)
            window->hide();
        QMetaObject::invokeMethod(
            window, // a window gone by then takes the call with it
            [window, reshow] {
                window->setWindowState(window->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
                if (reshow)
                    window->show();
            },
            Qt::QueuedConnection);
    });
}

void BringToFront(QWidget *window) {
    // Wayland tells a program neither that its window was minimised nor lets
    // it ask for the window back; a surface made afresh is shown anew.
    if (OnWayland() && window->isVisible())
        window->hide();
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

QAccessibleInterface *dialogRole(const QString &className, QObject *object) {
    if (className == QLatin1String("fartolet::ui::Form2") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Dialog);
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

void InstallAccessibility() { QAccessible::installFactory(dialogRole); }

void InstallStyle() { QApplication::setStyle(new NoFileIconsStyle); }

} // namespace fartolet::ui
