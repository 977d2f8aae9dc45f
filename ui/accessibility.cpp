// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QtGlobal>

#include <cstring>

namespace fartolet::ui {

namespace {

constexpr char kMessageProperty[] = "fartoletMessageLabel";
constexpr char kReadOnlyBoxProperty[] = "fartoletReadOnlyBox";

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

// A read-only box as Qt presents one, but with its text as one run of
// attributes (none) from its first character to its last, as GTK's entries
// give it: Qt before 6.8 answers for every offset with a run that ends
// where it starts, and Orca 43 reads a text in the runs it is told of.
class ReadOnlyBox final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ReadOnlyBox(QLineEdit *box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return box()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.selectableText = true;
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString attributes(int offset, int *startOffset, int *endOffset) const override {
        const int count = characterCount();
        *startOffset = offset < 0 || offset > count ? -1 : 0;
        *endOffset = offset < 0 || offset > count ? -1 : count;
        return {};
    }
    QString text(int startOffset, int endOffset) const override {
        const QString all = box()->text();
        startOffset = qBound(0, startOffset, int(all.size()));
        endOffset = qBound(startOffset, endOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(box()->text().size()); }

    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int position) override { box()->setCursorPosition(position); }
    int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !box()->hasSelectedText())
            return;
        *startOffset = box()->selectionStart();
        *endOffset = box()->selectionEnd();
    }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0)
            box()->setSelection(startOffset, endOffset - startOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0)
            box()->deselect();
    }

    // The counters are short and never scroll: each character stands where
    // the text's advance up to it puts it, from the left of the contents.
    QRect characterRect(int offset) const override {
        const QString all = box()->text();
        if (offset < 0 || offset >= all.size())
            return {};
        QStyleOptionFrame option;
        option.initFrom(box());
        option.lineWidth = box()->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box());
        const QRect contents = box()->style()->subElementRect(QStyle::SE_LineEditContents, &option, box());
        const QFontMetrics metrics = box()->fontMetrics();
        constexpr int kMargin = 2; // QLineEdit's own, left of the text
        const int top = contents.top() + (contents.height() - metrics.height() + 1) / 2;
        const QRect local(contents.left() + kMargin + metrics.horizontalAdvance(all.left(offset)), top,
                          metrics.horizontalAdvance(all.mid(offset, 1)), metrics.height());
        return QRect(box()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint &point) const override {
        return box()->cursorPositionAt(box()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int) override {}

private:
    QLineEdit *box() const { return static_cast<QLineEdit *>(widget()); }
};

QAccessibleInterface *roles(const QString &className, QObject *object) {
    if (!object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("fartolet::ui::Form2"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Dialog);
    if (!FARTOLET_ANNOUNCEMENTS && className == QLatin1String("QLabel") && object->property(kMessageProperty).toBool())
        return new NotificationLabel(static_cast<QLabel *>(object));
    if (className == QLatin1String("QLineEdit") && object->property(kReadOnlyBoxProperty).toBool())
        return new ReadOnlyBox(static_cast<QLineEdit *>(object));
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

class ReturnPresses final : public QObject {
public:
    explicit ReturnPresses(QPushButton *button) : QObject(button) {}

protected:
    // Down on the key, the click on its release, and the key held down
    // clicks once: as Space does.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto *button = static_cast<QPushButton *>(watched);
        if (key->isAutoRepeat())
            return true;
        if (event->type() == QEvent::KeyPress) {
            button->setDown(true);
        } else if (button->isDown()) {
            button->setDown(false);
            button->click();
        }
        return true;
    }
};

} // namespace

void InstallAccessibility() {
    QAccessible::installFactory(roles);
    if (!qtHandler)
        qtHandler = qInstallMessageHandler(withoutSubscriptionNotices);
}

void MakeMessageLabel(QLabel *label) { label->setProperty(kMessageProperty, true); }

void MakeReadOnlyBox(QLineEdit *box) { box->setProperty(kReadOnlyBoxProperty, true); }

void PressOnReturn(QPushButton *button) { button->installEventFilter(new ReturnPresses(button)); }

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
