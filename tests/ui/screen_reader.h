// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader hears of the program's messages, wherever the
// keyboard focus is: the AT-SPI events that Orca presents as they come, on
// the accessibility bus of the suite's own session bus, asked for as Orca
// asks for them. A notification that becomes showing is heard by its name
// (Orca says its role and name), an announcement by its text. The listener
// runs in a thread of its own and waits there for its answers, as a screen
// reader in its own process would: the program answers from its own thread,
// undisturbed.
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QThread>
#include <QStringList>

namespace fartolet::testing {

namespace listening {

class Listener final : public QObject {
    Q_OBJECT

public:
    // AT-SPI's number for the notification role.
    static constexpr uint kNotificationRole = 101;

    // Joins the accessibility bus and asks for the events; false where the
    // desktop has no such bus. Called in the listener's thread.
    bool listen(const QString &address) {
        bus_ = QDBusConnection::connectToBus(address, QStringLiteral("screen reader"));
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

    void stop() {
        bus_ = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(QStringLiteral("screen reader"));
    }

    QStringList heard() const {
        QMutexLocker lock(&mutex_);
        return heard_;
    }
    void clear() {
        QMutexLocker lock(&mutex_);
        heard_.clear();
    }

private slots:
    void stateChanged(const QDBusMessage &event) {
        const QList<QVariant> args = event.arguments();
        if (args.size() < 2 || args[0].toString() != QLatin1String("showing") || args[1].toInt() != 1)
            return;
        const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
        const QDBusMessage getRole = QDBusMessage::createMethodCall(event.service(), event.path(), accessible,
                                                                    QStringLiteral("GetRole"));
        const QDBusReply<uint> role = bus_.call(getRole, QDBus::Block, 5000);
        if (!role.isValid() || role.value() != kNotificationRole)
            return;
        QDBusMessage getName = QDBusMessage::createMethodCall(
            event.service(), event.path(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        getName << accessible << QStringLiteral("Name");
        const QDBusReply<QDBusVariant> name = bus_.call(getName, QDBus::Block, 5000);
        hear(name.isValid() ? name.value().variant().toString() : QStringLiteral("(no name)"));
    }

    void announcement(const QDBusMessage &event) {
        const QList<QVariant> args = event.arguments();
        if (args.size() >= 4)
            hear(qvariant_cast<QDBusVariant>(args[3]).variant().toString());
    }

private:
    void hear(const QString &said) {
        QMutexLocker lock(&mutex_);
        heard_ << said;
    }

    QDBusConnection bus_{QString()};
    mutable QMutex mutex_;
    QStringList heard_;
};

} // namespace listening

class ScreenReader final {
public:
    static constexpr uint kNotificationRole = listening::Listener::kNotificationRole;

    ScreenReader() {
        listener_->moveToThread(&thread_);
        thread_.start();
    }
    ~ScreenReader() {
        QMetaObject::invokeMethod(listener_, &listening::Listener::stop, Qt::BlockingQueuedConnection);
        QMetaObject::invokeMethod(listener_, &QObject::deleteLater);
        thread_.quit();
        thread_.wait();
    }
    ScreenReader(const ScreenReader &) = delete;
    ScreenReader &operator=(const ScreenReader &) = delete;

    // Joins the accessibility bus and asks for the events; false where the
    // desktop has no such bus.
    bool listen() {
        QDBusInterface launcher(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                QStringLiteral("org.a11y.Bus"), QDBusConnection::sessionBus());
        const QDBusReply<QString> address = launcher.call(QStringLiteral("GetAddress"));
        if (!address.isValid())
            return false;
        bool listening = false;
        const QString at = address.value();
        QMetaObject::invokeMethod(
            listener_, [this, at, &listening] { listening = listener_->listen(at); }, Qt::BlockingQueuedConnection);
        return listening;
    }

    // What was heard so far, in the order it came.
    QStringList heard() const { return listener_->heard(); }
    void clear() { listener_->clear(); }

private:
    QThread thread_;
    listening::Listener *listener_ = new listening::Listener;
};

} // namespace fartolet::testing
