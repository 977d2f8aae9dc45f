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
#include <QAccessible>
#include <QDBusObjectPath>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QThread>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <memory>
#include <utility>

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

    // The text of this program's accessible at `path` as Orca 43 reads a
    // text: in the runs of attributes that it is told of, each asked for at
    // the offset where the one before ended. Null where no program on the
    // bus has a text there.
    QString readInRuns(const QString &path) {
        const QString text = QStringLiteral("org.a11y.atspi.Text");
        QDBusMessage programs = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root"),
            QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren"));
        const QDBusMessage found = bus_.call(programs, QDBus::Block, 5000);
        if (found.type() != QDBusMessage::ReplyMessage || found.arguments().isEmpty())
            return {};
        const QDBusArgument list = found.arguments().at(0).value<QDBusArgument>();
        QStringList services;
        list.beginArray();
        while (!list.atEnd()) {
            QString service;
            QDBusObjectPath root;
            list.beginStructure();
            list >> service >> root;
            list.endStructure();
            services << service;
        }
        list.endArray();
        for (const QString &service : services) {
            QDBusMessage count = QDBusMessage::createMethodCall(
                service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
            count << text << QStringLiteral("CharacterCount");
            const QDBusReply<QDBusVariant> characters = bus_.call(count, QDBus::Block, 5000);
            if (!characters.isValid())
                continue;
            QString read;
            const int characterCount = characters.value().variant().toInt();
            for (int offset = 0; offset < characterCount;) {
                QDBusMessage run =
                    QDBusMessage::createMethodCall(service, path, text, QStringLiteral("GetAttributeRun"));
                run << offset << false;
                const QDBusMessage attributes = bus_.call(run, QDBus::Block, 5000);
                if (attributes.type() != QDBusMessage::ReplyMessage || attributes.arguments().size() < 3)
                    return read + QStringLiteral("(no run at %1)").arg(offset);
                const int start = qMax(attributes.arguments().at(1).toInt(), offset);
                const int end = attributes.arguments().at(2).toInt();
                if (end > start) {
                    QDBusMessage part = QDBusMessage::createMethodCall(service, path, text, QStringLiteral("GetText"));
                    part << start << end;
                    const QDBusReply<QString> said = bus_.call(part, QDBus::Block, 5000);
                    read += said.isValid() ? said.value() : QStringLiteral("(no text)");
                }
                offset = qMax(end, offset + 1);
            }
            return read;
        }
        return {};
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

    // A widget's text as Orca 43 reads it (Listener::readInRuns), asked
    // over the bus while the program goes on answering from its own thread.
    QString readInRuns(QWidget *widget) {
        const QString path = QStringLiteral("/org/a11y/atspi/accessible/%1")
                                 .arg(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(widget)));
        auto answer = std::make_shared<std::pair<std::atomic<bool>, QString>>();
        QMetaObject::invokeMethod(listener_, [listener = listener_, path, answer] {
            answer->second = listener->readInRuns(path);
            answer->first = true;
        });
        if (!QTest::qWaitFor([&] { return answer->first.load(); }, 60'000))
            return QStringLiteral("(no answer)");
        return answer->second;
    }

    // What was heard so far, in the order it came.
    QStringList heard() const { return listener_->heard(); }
    void clear() { listener_->clear(); }

private:
    QThread thread_;
    listening::Listener *listener_ = new listening::Listener;
};

} // namespace fartolet::testing
