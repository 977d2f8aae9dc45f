// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QtGlobal>

#include <cstring>

namespace fartolet::ui {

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

// Qt 6.8's bridge to the screen readers says on standard error, as soon as
// one such as Orca 48 starts listening, that it sends no event when a window
// is destroyed ("Subscription string not handled: \"Window:Destroy:\"").
// Nothing is amiss, and the player can do nothing about it: that one notice
// is left out, and every other message goes out as Qt would print it.
QtMessageHandler qtHandler = nullptr;

void withoutSubscriptionNotices(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (context.category && std::strcmp(context.category, "qt.accessibility.atspi") == 0 &&
        message.startsWith(QLatin1String("Subscription string not handled:")))
        return;
    qtHandler(type, context, message);
}

} // namespace

void InstallAccessibility() {
    QAccessible::installFactory(roles);
    if (!qtHandler)
        qtHandler = qInstallMessageHandler(withoutSubscriptionNotices);
}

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

} // namespace fartolet::ui
