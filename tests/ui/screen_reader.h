// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader hears of the program's messages, wherever the
// keyboard focus is: the AT-SPI events that Orca presents as they come, on
// the accessibility bus of the suite's own session bus, asked for as Orca
// asks for them. A notification that becomes showing is heard by its name
// (Orca says its role and name), an announcement by its text.
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QObject>
#include <QStringList>

namespace fartolet::testing {

class ScreenReader final : public QObject {
    Q_OBJECT

public:
    // AT-SPI's number for the notification role.
    static constexpr uint kNotificationRole = 101;

    ~ScreenReader() override { QDBusConnection::disconnectFromBus(QStringLiteral("screen reader")); }

    // Joins the accessibility bus and asks for the events; false where the
    // desktop has no such bus.
    bool listen() {
        QDBusInterface launcher(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                QStringLiteral("org.a11y.Bus"), QDBusConnection::sessionBus());
        const QDBusReply<QString> address = launcher.call(QStringLiteral("GetAddress"));
        if (!address.isValid())
            return false;
        bus_ = QDBusConnection::connectToBus(address.value(), QStringLiteral("screen reader"));
        if (!bus_.isConnected())
            return false;
        QDBusInterface registry(QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
                                QStringLiteral("org.a11y.atspi.Registry"), bus_);
        for (const char *event : {"object:state-changed:showing", "object:announcement"}) {
            const QDBusMessage reply = registry.call(QStringLiteral("RegisterEvent"), QString::fromLatin1(event),
                                                     QStringList(), QString());
            if (reply.type() == QDBusMessage::ErrorMessage)
                return false;
        }
        const QString events = QStringLiteral("org.a11y.atspi.Event.Object");
        return bus_.connect(QString(), QString(), events, QStringLiteral("StateChanged"), this,
                            SLOT(stateChanged(QDBusMessage))) &&
               bus_.connect(QString(), QString(), events, QStringLiteral("Announcement"), this,
                            SLOT(announcement(QDBusMessage)));
    }

    QStringList heard;

private slots:
    void stateChanged(const QDBusMessage &event) {
        const QList<QVariant> args = event.arguments();
        if (args.size() < 2 || args[0].toString() != QLatin1String("showing") || args[1].toInt() != 1)
            return;
        // The program answers from this thread: the calls let it run meanwhile.
        const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
        QDBusMessage getRole = QDBusMessage::createMethodCall(event.service(), event.path(), accessible,
                                                              QStringLiteral("GetRole"));
        const QDBusReply<uint> role = bus_.call(getRole, QDBus::BlockWithGui, 5000);
        if (!role.isValid() || role.value() != kNotificationRole)
            return;
        QDBusMessage getName = QDBusMessage::createMethodCall(
            event.service(), event.path(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        getName << accessible << QStringLiteral("Name");
        const QDBusReply<QDBusVariant> name = bus_.call(getName, QDBus::BlockWithGui, 5000);
        heard << (name.isValid() ? name.value().variant().toString() : QStringLiteral("(no name)"));
    }

    void announcement(const QDBusMessage &event) {
        const QList<QVariant> args = event.arguments();
        if (args.size() >= 4)
            heard << qvariant_cast<QDBusVariant>(args[3]).variant().toString();
    }

private:
    QDBusConnection bus_{QString()};
};

} // namespace fartolet::testing
