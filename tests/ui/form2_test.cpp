// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The About window and the program's lifetime with both windows.
#include "keyboard_player.h"
#include "test_doubles.h"

#include "ui/accessibility.h"
#include "ui/fonts.h"
#include "ui/form1.h"
#include "ui/form2.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using fartolet::testing::kPatience;
using fartolet::testing::PatternRandom;
using fartolet::ui::Form1;
using fartolet::ui::Form2;

namespace {

QAction *action(const Form1 &window, const char *name) {
    return window.findChild<QAction *>(QString::fromLatin1(name));
}

int visibleAboutWindows() {
    int count = 0;
    for (const QWidget *w : QApplication::topLevelWidgets())
        count += qobject_cast<const Form2 *>(w) && w->isVisible();
    return count;
}

void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Runs the event loop as main() does; `script` runs inside it. Gives up
// after a few seconds, so a program that would not end fails the test.
int runEventLoop(const std::function<void()> &script) {
    QTimer::singleShot(0, script);
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    return QCoreApplication::exec();
}

} // namespace

class Form2Test : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { fartolet::ui::InstallAccessibility(); }
    void init() { QApplication::setQuitOnLastWindowClosed(true); }
    void cleanup() { flushDeletes(); }

    void showsItsTitleSizeAndPlace() {
        Form2 about;
        about.show();
        QVERIFY(QTest::qWaitForWindowActive(&about, kPatience));
        QCOMPARE(about.windowTitle(), QStringLiteral("О программе"));
        QCOMPARE(about.objectName(), QStringLiteral("Form2"));
        QCOMPARE(about.size(), QSize(369, 218));
        QCOMPARE(about.mapToGlobal(QPoint(0, 0)), QPoint(203, 192));
        QCOMPARE(about.minimumSize(), about.maximumSize());
        const Qt::WindowFlags flags = about.windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(!about.windowIcon().isNull());
        // A screen reader announces it as a dialog, by its caption.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&about);
        QCOMPARE(accessible->role(), QAccessible::Dialog);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("О программе"));

        const auto *heading = about.findChild<QLabel *>(QStringLiteral("Label1"));
        QCOMPARE(heading->text(), QStringLiteral("ФАРТОЛЁТ 1.0"));
        QCOMPARE(heading->geometry(), QRect(40, 10, 291, 31));
        QCOMPARE(heading->font().pixelSize(), 20);
        QVERIFY(QFontMetrics(heading->font()).horizontalAdvance(heading->text()) <= heading->width());
        // Orca reads a dialog's labels out as it opens, those of three words
        // or more: the heading too, by the name it has for that.
        for (const QLabel *label : about.findChildren<QLabel *>()) {
            const QString name = QAccessible::queryAccessibleInterface(const_cast<QLabel *>(label))->text(QAccessible::Name);
            QVERIFY2(name.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() >= 3, qPrintable(name));
        }

        const auto *notice = about.findChild<QLabel *>(QStringLiteral("Label2"));
        QCOMPARE(notice->geometry(), QRect(10, 40, 351, 131));
        QVERIFY(notice->wordWrap());
        const QRect needed = QFontMetrics(notice->font())
                                 .boundingRect(QRect(0, 0, notice->width(), 10000), Qt::TextWordWrap, notice->text());
        QVERIFY2(needed.height() <= notice->height(), "the notice fits its label");
        QCOMPARE(notice->font(), fartolet::ui::StandardFont()); // the main window's, not the desktop's

        auto *ok = about.findChild<QPushButton *>(QStringLiteral("Command1"));
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QCOMPARE(ok->geometry(), QRect(140, 180, 91, 31));
        QCOMPARE(QApplication::focusWidget(), ok);
        QVERIFY(!ok->isDefault());
    }

    // The heading and the notice start at the top left of their labels,
    // the notice wrapped at word boundaries.
    // Both windows at once, on whatever screen the suite has. At a scale of
    // 1 each has its designed place, even where that leaves it partly off a
    // small screen. At a larger scale each starts wholly on the screen, with
    // room for a frame (a caption bar of 32 px above, a border of 8 around),
    // moved on each axis no further than to that room's edge.
    void startsInItsPlaceOrWhollyOnTheScreen() {
        Form1 main(std::make_unique<PatternRandom>());
        Form2 about;
        main.show();
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main, kPatience) && QTest::qWaitForWindowExposed(&about, kPatience));
        const QPoint menuBar = main.centralWidget()->mapTo(&main, QPoint(0, 0));
        const struct {
            const QWidget *window;
            QRect designed;
        } windows[] = {{&main, QRect(QPoint(225, 133) - menuBar, main.size())},
                       {&about, QRect(QPoint(203, 192), about.size())}};
        for (const auto &[window, designed] : windows) {
            const QRect place = window->geometry();
            if (window->screen()->devicePixelRatio() == 1) {
                QCOMPARE(place, designed);
                continue;
            }
            const QRect room = window->screen()->availableGeometry().adjusted(8, 32, -8, -8);
            if (window == &main)
                QVERIFY2(!room.contains(designed), "the screen is large enough for the designed place: this proves nothing");
            QVERIFY2(room.contains(place), qPrintable(window->objectName()));
            QCOMPARE(place.size(), designed.size());
            QVERIFY(place.left() == designed.left() || place.left() == room.left() || place.right() == room.right());
            QVERIFY(place.top() == designed.top() || place.top() == room.top() || place.bottom() == room.bottom());
        }
    }

    void drawsItsTextsAsLaidOut() {
        Form2 about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about, kPatience));
        const QImage shot = about.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const struct {
            const char *name;
            int flags;
            int coveredRows; // the heading's last row lies under the notice
        } rows[] = {
            {"Label1", Qt::AlignLeft | Qt::AlignTop, 1},
            {"Label2", Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, 0},
        };
        for (const auto &[name, flags, coveredRows] : rows) {
            const auto *label = about.findChild<QLabel *>(QString::fromLatin1(name));
            QImage expected(label->size(), QImage::Format_RGB32);
            expected.fill(about.palette().color(QPalette::Window));
            QPainter painter(&expected);
            painter.setFont(label->font());
            painter.setPen(about.palette().color(QPalette::WindowText));
            painter.drawText(expected.rect(), flags, label->text());
            painter.end();
            const QRect seen = label->geometry().adjusted(0, 0, 0, -coveredRows);
            QVERIFY2(shot.copy(seen) == expected.copy(seen.translated(-label->pos())), name);
        }
    }

    // One About window, however often it is asked for. OK closes it, and
    // the next About discards it and makes one afresh, at its own place
    // wherever the player had moved the last. Until then the closed one is
    // kept, hidden, for the screen readers that still hold it.
    void opensOnceAndAfreshAfterOk() {
        Form1 window(std::make_unique<PatternRandom>());
        window.show();
        action(window, "MAbout")->trigger();
        QPointer<Form2> first = window.aboutWindow();
        const QRect place = first->geometry();
        action(window, "MAbout")->trigger();
        QCOMPARE(window.aboutWindow(), first.data());
        QCOMPARE(visibleAboutWindows(), 1);

        first->move(first->pos() + QPoint(40, 30));
        QTest::mouseClick(first->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        flushDeletes();
        QVERIFY(first);
        QCOMPARE(visibleAboutWindows(), 0);

        action(window, "MAbout")->trigger();
        QVERIFY(first.isNull()); // discarded
        QVERIFY(window.aboutWindow());
        QCOMPARE(visibleAboutWindows(), 1);
        QCOMPARE(window.aboutWindow()->geometry(), place);
        window.aboutWindow()->close();
    }

    void returnAndEnterClickOk() {
        Form1 window(std::make_unique<PatternRandom>());
        window.show();
        fartolet::testing::keyboard::returnClicksAboutsOk(window);
    }

    void leavesTheMainWindowPlayable() {
        auto *random = new PatternRandom;
        Form1 window{std::unique_ptr<PatternRandom>(random)};
        window.show();
        action(window, "MAbout")->trigger();
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(random->reseeds >= 2, kPatience);
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("Command9")), Qt::LeftButton);
        QCOMPARE(window.state().TextBox2, std::string(" 1"));
        window.aboutWindow()->close();
    }

    void exitEndsTheProgramWithBothWindows() {
        Form1 window(std::make_unique<PatternRandom>());
        window.show();
        action(window, "MAbout")->trigger();
        QPointer<Form2> about = window.aboutWindow();
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        const int code = runEventLoop([&] { action(window, "MExit")->trigger(); });
        QCOMPARE(code, 0);
        QVERIFY(!window.isVisible());
        QVERIFY(about.isNull() || !about->isVisible());
        QVERIFY(!window.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
    }

    // The About window goes with the main window that opened it, also when
    // no event loop is left to delete it after its close.
    void goesWithTheMainWindow() {
        QPointer<Form2> about;
        {
            Form1 window(std::make_unique<PatternRandom>());
            window.show();
            action(window, "MAbout")->trigger();
            about = window.aboutWindow();
            QVERIFY(about);
        }
        QVERIFY(about.isNull());
    }

    void runsOnWhileTheAboutWindowIsOpen() {
        Form1 window(std::make_unique<PatternRandom>());
        window.show();
        action(window, "MAbout")->trigger();
        bool ranAfterMainClosed = false;
        const int code = runEventLoop([&] {
            window.close();
            QTimer::singleShot(200, [&] {
                ranAfterMainClosed = true;
                window.aboutWindow()->close(); // the last window: now the program ends
            });
        });
        QCOMPARE(code, 0);
        QVERIFY(ranAfterMainClosed);
    }
};

QTEST_MAIN(Form2Test)
#include "form2_test.moc"
