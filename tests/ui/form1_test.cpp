// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The main window, driven through its real widgets.
#include "keyboard_player.h"
#include "test_doubles.h"

#include "game/form1_state.h"
#include "ui/accessibility.h"
#include "ui/fonts.h"
#include "ui/form1.h"
#include "ui/platform.h"
#include "ui/style.h"
#include "ui/symbol_pictures.h"
#include "ui/translations.h"

#include <QAccessible>
#include <QAction>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using fartolet::game::Form1State;
using fartolet::game::Symbol;
using fartolet::testing::kPatience;
using fartolet::testing::MemoryStore;
using fartolet::testing::PatternRandom;
using fartolet::ui::Form1;

namespace {

const QColor kGreen(0, 128, 0);

// Every control of the client area, and its place in it.
const struct Place {
    const char *name;
    QRect rect;
} kPlaces[] = {
    {"Label5", {10, 10, 291, 31}},    {"Image1", {20, 60, 85, 85}},    {"Image2", {110, 60, 85, 85}},
    {"Image3", {200, 60, 85, 85}},    {"Command1", {10, 180, 91, 31}}, {"Command9", {10, 220, 91, 31}},
    {"Label1", {130, 170, 61, 21}},   {"TextBox1", {220, 170, 81, 24}}, {"Label2", {130, 200, 61, 21}},
    {"TextBox2", {220, 200, 81, 24}}, {"Label3", {130, 230, 81, 31}},  {"Text1", {220, 240, 81, 24}},
    {"Label4", {130, 270, 81, 31}},   {"Text2", {220, 270, 81, 24}},   {"Line1", {10, 50, 1, 111}},
    {"Line2", {10, 50, 291, 1}},      {"Line3", {10, 160, 291, 1}},    {"Line4", {300, 50, 1, 111}},
    {"Picture1", {10, 270, 21, 21}},  {"Picture2", {30, 270, 21, 21}}, {"Picture3", {50, 270, 21, 21}},
    {"Picture4", {70, 270, 21, 21}},
};

// A window with a scripted source and an in-memory disk that the test keeps
// hold of.
struct Fixture {
    PatternRandom *random = new PatternRandom;
    MemoryStore *store = new MemoryStore;
    Form1 window{std::unique_ptr<PatternRandom>(random), std::unique_ptr<MemoryStore>(store)};

    Fixture() { window.show(); }

    template <typename T> T *get(const char *name) const {
        T *found = window.findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no child %s", name);
        return found;
    }
    QPushButton *spin() const { return get<QPushButton>("Command1"); }
    QPushButton *stop() const { return get<QPushButton>("Command9"); }
    QLabel *status() const { return get<QLabel>("Label5"); }
    QAction *action(const char *name) const { return get<QAction>(name); }
    QString box(const char *name) const { return get<QLineEdit>(name)->text(); }
    QStringList counters() const { return {box("TextBox1"), box("TextBox2"), box("Text1"), box("Text2")}; }
    qint64 reelPicture(const char *reel) const { return get<QLabel>(reel)->pixmap().cacheKey(); }
    qint64 holderPicture(int n) const {
        return get<QLabel>(QStringLiteral("Picture%1").arg(n).toLatin1().constData())->pixmap().cacheKey();
    }
    bool timerRunning() const { return get<QTimer>("Timer1")->isActive(); }
    // The client area as the player sees it: taken from the whole window, so
    // that it shows what the window's own background leaves there.
    QImage clientArea() {
        return window.grab().toImage().convertToFormat(QImage::Format_RGB32).copy(window.centralWidget()->geometry());
    }

    void withSum(const char *sum) {
        Form1State s = window.state();
        s.TextBox1 = sum;
        window.setState(s);
    }
};

} // namespace

class Form1Test : public QObject {
    Q_OBJECT

private slots:
    // Settled before Qt starts, as Qt itself will choose: QT_QPA_PLATFORM
    // first, else Wayland wherever a compositor is announced.
    void headsForWaylandAsQtChooses_data() {
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("session");
        QTest::addColumn<bool>("wayland");
        QTest::newRow("asked for xcb, with a compositor") << QByteArray("xcb") << QByteArray("wayland-0")
                                                          << QByteArray("wayland") << false;
        QTest::newRow("asked for wayland-egl") << QByteArray("wayland-egl") << QByteArray() << QByteArray() << true;
        QTest::newRow("a compositor announced") << QByteArray() << QByteArray("wayland-0") << QByteArray() << true;
        QTest::newRow("a Wayland session") << QByteArray() << QByteArray() << QByteArray("wayland") << true;
        QTest::newRow("an X11 session") << QByteArray() << QByteArray() << QByteArray("x11") << false;
    }
    void headsForWaylandAsQtChooses() {
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, session);
        QFETCH(bool, wayland);
        const char *names[] = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"};
        const QByteArray values[] = {platform, display, session};
        QByteArray saved[3];
        bool had[3];
        for (int i = 0; i < 3; ++i) {
            had[i] = qEnvironmentVariableIsSet(names[i]);
            saved[i] = qgetenv(names[i]);
            if (values[i].isEmpty())
                qunsetenv(names[i]);
            else
                qputenv(names[i], values[i]);
        }
        const bool headed = fartolet::ui::HeadedForWayland();
        for (int i = 0; i < 3; ++i) {
            if (had[i])
                qputenv(names[i], saved[i]);
            else
                qunsetenv(names[i]);
        }
        QCOMPARE(headed, wayland);
    }

    void initTestCase() {
        fartolet::ui::InstallRussianTranslations(*qobject_cast<QApplication *>(QCoreApplication::instance()));
        fartolet::ui::InstallAccessibility();
        fartolet::ui::InstallStyle();
    }

    void startsWithItsTitleAndName() {
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, kPatience));
        QCOMPARE(f.window.windowTitle(), QStringLiteral("ФАРТОЛЁТ 1.0"));
        QCOMPARE(f.window.objectName(), QStringLiteral("Form1")); // the name that tools look for
        QCOMPARE(f.status()->text(), QStringLiteral("ФАРТОЛЁТ"));
        QVERIFY(f.status()->isVisible());
        QCOMPARE(f.counters(), (QStringList{"100", "", "", ""}));
        QVERIFY(f.spin()->isEnabled());
        QVERIFY(!f.stop()->isEnabled());
        QCOMPARE(f.window.focusWidget(), f.spin());
        QVERIFY(!f.timerRunning());
        for (const char *reel : {"Image1", "Image2", "Image3"})
            QCOMPARE(f.reelPicture(reel), f.holderPicture(2));
        for (int n = 1; n <= 4; ++n) {
            const QLabel *holder = f.get<QLabel>(QStringLiteral("Picture%1").arg(n).toLatin1().constData());
            QVERIFY(!holder->isVisible() && !holder->isEnabled());
        }

        const auto captions = [&](const char *menu) {
            QStringList list;
            for (const QAction *a : f.get<QMenu>(menu)->actions())
                list << (a->isSeparator() ? QStringLiteral("-") : a->text());
            return list;
        };
        // The menus, popups of their own, take the window's standard font too.
        for (const char *menu : {"menu1", "MHelp"})
            QCOMPARE(f.get<QMenu>(menu)->font(), fartolet::ui::StandardFont());
        QCOMPARE(captions("menu1"), (QStringList{"Сброс", "Сохранить", "Загрузить", "-", "Выход"}));
        QCOMPARE(captions("MHelp"), (QStringList{"Как играть", "О программе"}));
        for (const char *item : {"MReset", "MSave", "MLoad", "MExit", "MAbout"}) {
            QVERIFY2(f.action(item)->isEnabled(), item);
            QVERIFY(f.action(item)->shortcut().isEmpty());
        }
        QVERIFY(!f.action("MPlay")->isEnabled());
        for (const QAction *a : f.window.findChildren<QAction *>())
            QVERIFY2(!a->text().contains('&'), qPrintable(a->text()));
    }

    void placesEveryControl_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        for (const Place &row : kPlaces)
            QTest::newRow(row.name) << QString::fromLatin1(row.name) << row.rect;
    }
    void placesEveryControl() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        Fixture f;
        QCOMPARE(f.window.findChild<QWidget *>(name)->geometry(), geometry);
    }

    // And nothing else: no control beyond those.
    void hasNoOtherControls() {
        Fixture f;
        QStringList names;
        for (const QWidget *w : f.window.centralWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            names << w->objectName();
        QStringList expected;
        for (const Place &row : kPlaces)
            expected << QString::fromLatin1(row.name);
        names.sort();
        expected.sort();
        QCOMPARE(names, expected);
    }

    // Whichever style the player chooses (QT_STYLE_OVERRIDE, -style), the
    // client area keeps its size and place, and the window's height follows
    // from the menu bar's real height in that style.
    void keepsTheClientAreaInEveryStyle_data() {
        QTest::addColumn<QString>("style");
        for (const QString &key : QStyleFactory::keys())
            QTest::newRow(qPrintable(key)) << key;
    }
    void keepsTheClientAreaInEveryStyle() {
        QFETCH(QString, style);
        QStyle *const installed = QApplication::style();
        const QString installedName = installed->name();
        QApplication::setStyle(QStyleFactory::create(style));
        {
            Fixture f;
            QVERIFY(QTest::qWaitForWindowExposed(&f.window, kPatience));
            QCOMPARE(f.window.centralWidget()->size(), QSize(312, 308));
            QCOMPARE(f.window.centralWidget()->mapToGlobal(QPoint(0, 0)), QPoint(225, 133));
            QCOMPARE(f.window.size(), QSize(312, 308 + f.window.menuBar()->height()));
        }
        fartolet::ui::InstallStyle(); // back to the style of the other tests
        QCOMPARE(QApplication::style()->name(), installedName);
    }

    // Whichever heavy face the system has, every caption of the status
    // line fits in its 291 px with room to spare: four pixels clear at
    // either side, the advance and the ink alike.
    void statusCaptionsFitInEveryHeavyFace() {
        constexpr int kRoom = 291 - 2 * 4;
        int faces = 0;
        for (const QString &family : fartolet::ui::HeavyFamilies()) {
            const QFont font = fartolet::ui::HeavyFont(23, {family});
            if (QFontInfo(font).family() != family)
                continue; // not installed here
            ++faces;
            // As large as leaves that room: DejaVu Sans a pixel smaller.
            QCOMPARE(font.pixelSize(), family == QLatin1String("DejaVu Sans") ? 22 : 23);
            for (const std::string_view caption : fartolet::game::caption::All) {
                const QString text = QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
                QImage canvas(600, 60, QImage::Format_RGB32);
                canvas.fill(Qt::white);
                QPainter painter(&canvas);
                painter.setFont(font);
                painter.drawText(QPoint(100, 40), text);
                painter.end();
                int left = canvas.width(), right = -1;
                for (int y = 0; y < canvas.height(); ++y)
                    for (int x = 0; x < canvas.width(); ++x)
                        if (canvas.pixel(x, y) != qRgb(255, 255, 255)) {
                            left = std::min(left, x);
                            right = std::max(right, x);
                        }
                const QString what = family + QLatin1String(": ") + text;
                QVERIFY2(right - left + 1 <= kRoom, qPrintable(what));
                QVERIFY2(QFontMetrics(font).horizontalAdvance(text) <= kRoom, qPrintable(what));
            }
        }
        QVERIFY(faces > 0); // DejaVu Sans at the least, which the game depends on
    }

    void hasAFixedGreenClientArea() {
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, kPatience));
        QCOMPARE(f.window.centralWidget()->size(), QSize(312, 308));
        // Where a window manager lets a program place itself, the client
        // area below the menu bar stands at (225, 133) on the screen.
        QCOMPARE(f.window.centralWidget()->mapToGlobal(QPoint(0, 0)), QPoint(225, 133));
        QCOMPARE(f.window.size(), QSize(312, 308 + f.window.menuBar()->height()));
        QCOMPARE(f.window.minimumSize(), f.window.maximumSize());
        const Qt::WindowFlags flags = f.window.windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!f.window.windowIcon().isNull());

        const QImage shot = f.clientArea();
        QCOMPARE(shot.size(), QSize(312, 308));
        for (const QPoint p : {QPoint(2, 2), QPoint(305, 300), QPoint(150, 300), QPoint(120, 250)})
            QCOMPARE(shot.pixelColor(p), kGreen);
        for (const QPoint p : {QPoint(10, 100), QPoint(150, 50), QPoint(150, 160), QPoint(300, 100)})
            QCOMPARE(shot.pixelColor(p), QColor(Qt::black));
        // The reels show the grapes picture itself, unscaled, pixel for pixel.
        const QImage grapes =
            fartolet::ui::LoadSymbolPicture(Symbol::Grapes).toImage().convertToFormat(QImage::Format_RGB32);
        for (const int left : {20, 110, 200})
            QCOMPARE(shot.copy(left, 60, 85, 85), grapes);

        const auto whitePixels = [](const QImage &image) {
            int white = 0;
            for (int y = 10; y < 41; ++y)
                for (int x = 10; x < 301; ++x)
                    white += image.pixelColor(x, y) == QColor(Qt::white);
            return white;
        };
        QVERIFY(whitePixels(shot) > 100);
        QTest::mouseClick(f.spin(), Qt::LeftButton);
        const QImage spinning = f.clientArea();
        QCOMPARE(whitePixels(spinning), 0);
        QCOMPARE(spinning.pixelColor(150, 25), kGreen);
    }

    void captionsFitTheirLabels() {
        Fixture f;
        const auto fitsOneLine = [](const QLabel *label, const QString &text) {
            const QFontMetrics metrics(label->font());
            return metrics.horizontalAdvance(text) <= label->width() && metrics.height() <= label->height();
        };
        QVERIFY(fitsOneLine(f.get<QLabel>("Label1"), QStringLiteral("Сумма")));
        QVERIFY(fitsOneLine(f.get<QLabel>("Label2"), QStringLiteral("Игр")));
        for (const char *name : {"Label3", "Label4"}) {
            const QLabel *label = f.get<QLabel>(name);
            const QFontMetrics metrics(label->font());
            const QRect wrapped = metrics.boundingRect(QRect(0, 0, label->width(), 1000), Qt::TextWordWrap, label->text());
            QVERIFY2(wrapped.height() >= 2 * metrics.height() - 1, name); // two lines, not one
            QVERIFY2(wrapped.height() <= label->height(), name);            // and both fit
            QVERIFY2(wrapped.width() <= label->width(), name);
        }
        const QLabel *status = f.status();
        QCOMPARE(status->font().pixelSize(), 23);
        QVERIFY(QFontInfo(status->font()).weight() >= QFont::Bold); // a heavy face, whichever the system has
        // The standard font is 9 points at 96 dots per inch, the size of a
        // Unix desktop's dialog text.
        QCOMPARE(f.window.font().pixelSize(), 12);
        for (const std::string_view caption : fartolet::game::caption::All) {
            const QString text = QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
            QVERIFY2(fitsOneLine(status, text), qPrintable(text));
        }
    }

    // What the player reads: the captions from the top left of their
    // labels, the two long ones on two lines, the status line centred at the
    // top in white, all on the green of the window.
    void drawsTheCaptionsAsLaidOut() {
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, kPatience));
        const QImage shot = f.clientArea();
        const struct {
            const char *name;
            int flags;
            QColor ink;
        } rows[] = {
            {"Label1", Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, Qt::black},
            {"Label2", Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, Qt::black},
            {"Label3", Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, Qt::black},
            {"Label4", Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, Qt::black},
            {"Label5", Qt::AlignHCenter | Qt::AlignTop, Qt::white},
        };
        for (const auto &row : rows) {
            const QLabel *label = f.get<QLabel>(row.name);
            QImage expected(label->size(), QImage::Format_RGB32);
            expected.fill(kGreen);
            QPainter painter(&expected);
            painter.setFont(label->font());
            painter.setPen(row.ink);
            painter.drawText(expected.rect(), row.flags, label->text());
            painter.end();
            QCOMPARE(shot.copy(label->geometry()), expected);
        }
    }

    void playsWholeGamesWithTheMouse() {
        Fixture f;
        QTest::mouseClick(f.spin(), Qt::LeftButton);
        QVERIFY(!f.status()->isVisibleTo(&f.window));
        QVERIFY(!f.spin()->isEnabled());
        QVERIFY(f.stop()->isEnabled());
        QVERIFY(!f.action("MReset")->isEnabled());
        QVERIFY(f.timerRunning());

        f.random->Queue(Symbol::Lemon, Symbol::Grapes, Symbol::Apple);
        QTest::mouseClick(f.stop(), Qt::LeftButton);
        QCOMPARE(f.counters(), (QStringList{" 99", " 1", "", ""}));
        QVERIFY(!f.status()->isVisibleTo(&f.window));
        QVERIFY(!f.timerRunning());
        QCOMPARE(f.reelPicture("Image1"), f.holderPicture(1));
        QCOMPARE(f.reelPicture("Image3"), f.holderPicture(4));

        QTest::mouseClick(f.spin(), Qt::LeftButton);
        f.random->Queue(Symbol::Banana, Symbol::Banana, Symbol::Banana);
        QTest::mouseClick(f.stop(), Qt::LeftButton);
        QCOMPARE(f.counters(), (QStringList{" 128", " 2", " 1", " 1"}));
        QCOMPARE(f.status()->text(), QStringLiteral("БОЛЬШОЙ ВЫИГРЫШ"));
        QVERIFY(f.status()->isVisibleTo(&f.window));
        // Two reels with one symbol show one and the same picture.
        QCOMPARE(f.reelPicture("Image1"), f.reelPicture("Image2"));
    }

    void playsWithTheSpaceBar() {
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&f.window, kPatience));
        QCOMPARE(QApplication::focusWidget(), f.spin());
        QTest::keyClick(f.spin(), Qt::Key_Space);
        QVERIFY(f.timerRunning());
        QCOMPARE(QApplication::focusWidget(), f.stop());
        QTest::keyClick(f.stop(), Qt::Key_Space);
        QCOMPARE(f.box("TextBox2"), QStringLiteral(" 1"));
        QCOMPARE(QApplication::focusWidget(), f.spin());
    }

    // Neither button is a default button, yet Return and Enter click the
    // one that has the focus, as Space does, and no other.
    void playsWithReturnAndEnter() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.window, kPatience));
        fartolet::testing::keyboard::returnClicksTheFocusedButtonAlone(f.window, *f.random);
    }

    void f10AndTheArrowsReachEveryMenuItem() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.window, kPatience));
        fartolet::testing::keyboard::f10AndTheArrowsReachEveryItem(f.window, *f.random);
    }

    // A screen reader reads a counter's whole text in the runs of
    // attributes it is told of; Orca 43 read "100" as "10" and "0" as nothing.
    void screenReadersReadEachCounterWhole() {
        Fixture f;
        for (const char *text : fartolet::testing::keyboard::kCounterTexts) {
            f.withSum(text);
            QLineEdit *box = f.get<QLineEdit>("TextBox1");
            QCOMPARE(fartolet::testing::keyboard::readInRuns(box), QString::fromLatin1(text));
            QAccessibleInterface *read = QAccessible::queryAccessibleInterface(box);
            QCOMPARE(read->text(QAccessible::Value), QString::fromLatin1(text));
            QVERIFY(read->state().readOnly);
            int start = -1, end = -1;
            // The caret after the last character is in the one run too.
            read->textInterface()->attributes(box->text().size(), &start, &end);
            QCOMPARE(std::pair(start, end), std::pair(0, int(box->text().size())));
        }
        for (const char *box : {"TextBox2", "Text1", "Text2"})
            QCOMPARE(fartolet::testing::keyboard::readInRuns(f.get<QLineEdit>(box)), QString());
    }

    void tabPutsStopLast() {
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&f.window, kPatience));
        QTest::mouseClick(f.spin(), Qt::LeftButton); // so that Stop takes part
        QWidget *w = f.get<QLineEdit>("TextBox1");
        w->setFocus();
        QStringList order{w->objectName()};
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order, (QStringList{"TextBox1", "TextBox2", "Text1", "Text2", "Command9", "TextBox1"}));
        // The ticks of the spin leave the focus where the player put it, and
        // so do Stop and Spin pressed through their accessible action, as a
        // screen reader's user may press them without moving the focus.
        const int reseeds = f.random->reseeds;
        QTRY_VERIFY_WITH_TIMEOUT(f.random->reseeds >= reseeds + 2, kPatience);
        QCOMPARE(QApplication::focusWidget(), f.get<QLineEdit>("TextBox1"));
        const auto press = [](QWidget *button) {
            QAccessibleActionInterface *actions = QAccessible::queryAccessibleInterface(button)->actionInterface();
            actions->doAction(QAccessibleActionInterface::pressAction());
        };
        press(f.stop()); // a click that the button shows for a moment
        QTRY_VERIFY_WITH_TIMEOUT(f.spin()->isEnabled(), kPatience);
        QCOMPARE(QApplication::focusWidget(), f.get<QLineEdit>("TextBox1"));
        press(f.spin());
        QTRY_VERIFY_WITH_TIMEOUT(f.stop()->isEnabled(), kPatience);
        QCOMPARE(QApplication::focusWidget(), f.get<QLineEdit>("TextBox1"));
    }

    void turnsTheReelsOnTheRealTimer() {
        Fixture f;
        QTest::mouseClick(f.spin(), Qt::LeftButton);
        const QTimer *timer = f.get<QTimer>("Timer1");
        QCOMPARE(timer->interval(), 100);
        QCOMPARE(timer->timerType(), Qt::PreciseTimer);
        QTest::qWait(250);
        QTRY_VERIFY_WITH_TIMEOUT(f.random->reseeds >= 1, kPatience);
        QCOMPARE(f.reelPicture("Image1"), f.holderPicture(1)); // lemon, grapes, banana
        QCOMPARE(f.reelPicture("Image3"), f.holderPicture(3));
        QCOMPARE(f.counters(), (QStringList{"100", "", "", ""}));
        // A save during the spin does not restart the timer, which would put
        // the next tick back: the time left to it only goes down.
        QTest::qWait(30);
        const int left = timer->remainingTime();
        f.action("MSave")->trigger();
        QVERIFY(timer->remainingTime() <= left);

        const int ticksBeforeStop = f.random->reseeds;
        QTest::mouseClick(f.stop(), Qt::LeftButton);
        QCOMPARE(f.random->reseeds, ticksBeforeStop + 1);
        QTest::qWait(250);
        QCOMPARE(f.random->reseeds, ticksBeforeStop + 1);
        QCOMPARE(f.counters(), (QStringList{" 99", " 1", "", ""}));
        QVERIFY(!f.timerRunning());

        // The next game's reels turn on the timer again.
        QTest::mouseClick(f.spin(), Qt::LeftButton);
        QVERIFY(f.timerRunning());
        QTRY_VERIFY_WITH_TIMEOUT(f.random->reseeds >= ticksBeforeStop + 2, kPatience);
    }

    void resetsFromOver() {
        Fixture f;
        f.withSum("1");
        QTest::mouseClick(f.spin(), Qt::LeftButton);
        QTest::mouseClick(f.stop(), Qt::LeftButton);
        QCOMPARE(f.status()->text(), QStringLiteral("ВЫ ПРОИГРАЛИ!"));
        QVERIFY(!f.spin()->isEnabled() && !f.stop()->isEnabled() && !f.action("MSave")->isEnabled());
        QVERIFY(f.action("MReset")->isEnabled());
        const qint64 reel = f.reelPicture("Image2");

        f.action("MReset")->trigger();
        QCOMPARE(f.counters(), (QStringList{"100", "0", "0", "0"}));
        QVERIFY(f.spin()->isEnabled() && f.action("MSave")->isEnabled());
        QVERIFY(!f.stop()->isEnabled());
        QCOMPARE(f.status()->text(), QStringLiteral("Сброс"));
        QVERIFY(f.status()->isVisibleTo(&f.window));
        QCOMPARE(f.reelPicture("Image2"), reel);
        QVERIFY(!f.timerRunning());
    }

    void spinsEndlesslyFromASumOfZero() {
        Fixture f;
        f.withSum("0");
        QTest::mouseClick(f.spin(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(f.random->reseeds >= 1, kPatience);
        QCOMPARE(f.status()->text(), QStringLiteral("ВЫ ПРОИГРАЛИ!"));
        QVERIFY(f.status()->isVisibleTo(&f.window));
        for (const QWidget *w : {static_cast<QWidget *>(f.spin()), static_cast<QWidget *>(f.stop())})
            QVERIFY(!w->isEnabled());
        QVERIFY(!f.action("MReset")->isEnabled() && !f.action("MSave")->isEnabled());
        QVERIFY(f.action("MLoad")->isEnabled() && f.action("MExit")->isEnabled() && f.action("MAbout")->isEnabled());
        QVERIFY(f.timerRunning());
        const int ticks = f.random->reseeds;
        QTRY_VERIFY_WITH_TIMEOUT(f.random->reseeds > ticks, kPatience);
    }

    void reportsASumThatIsNotANumber() {
        Fixture f;
        f.withSum("abc");
        QTest::mouseClick(f.spin(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(f.random->reseeds >= 1, kPatience);
        QCOMPARE(f.status()->text(), QString::fromUtf8(fartolet::game::caption::SumNotANumber.data()));
        QVERIFY(f.status()->isVisibleTo(&f.window));
        QVERIFY(f.timerRunning());
        QVERIFY(f.stop()->isEnabled());
        QCOMPARE(f.window.findChildren<QMessageBox *>().size(), 0);

        QTest::mouseClick(f.stop(), Qt::LeftButton);
        QCOMPARE(f.box("TextBox1"), QStringLiteral("-1"));
        QVERIFY(f.spin()->isEnabled());
        QVERIFY(!f.status()->isVisibleTo(&f.window));
    }

    void countersSpeakTheirNamesAndTakeLongTexts() {
        Fixture f;
        const struct {
            const char *box, *name;
        } rows[] = {{"TextBox1", "Сумма"}, {"TextBox2", "Игр"}, {"Text1", "Всего выигрышей"}, {"Text2", "Из них больших"}};
        for (const auto &row : rows) {
            QLineEdit *box = f.get<QLineEdit>(row.box);
            QCOMPARE(box->accessibleName(), QString::fromUtf8(row.name));
            QVERIFY(box->isReadOnly());
            // A screen reader also finds the caption beside the box as its label.
            const auto labels = QAccessible::queryAccessibleInterface(box)->relations(QAccessible::Label);
            QCOMPARE(labels.size(), 1);
            QCOMPARE(labels.first().first->text(QAccessible::Name), QString::fromUtf8(row.name));
        }
        const std::string longText(40000, '7');
        f.withSum(longText.c_str());
        QCOMPARE(f.box("TextBox1").size(), 40000);
        // A new text shows from its beginning, where its sign and first digits are.
        QCOMPARE(f.get<QLineEdit>("TextBox1")->cursorPosition(), 0);
    }

    void savesAndLoadsThroughTheMenu() {
        Fixture f;
        f.action("MSave")->trigger();
        QCOMPARE(f.store->files.at("save.sav"), std::string("100\r\n\r\n\r\n\r\n"));
        QCOMPARE(f.status()->text(), QStringLiteral("Игра сохранена"));

        f.store->files["save.sav"] = " 42\r\n 7\r\n 2\r\n 1\r\n";
        QTest::mouseClick(f.spin(), Qt::LeftButton);
        f.action("MLoad")->trigger();
        QCOMPARE(f.counters(), (QStringList{"42", "7", "2", "1"}));
        QCOMPARE(f.status()->text(), QStringLiteral("Игра загружена"));
        QVERIFY(f.status()->isVisibleTo(&f.window));
        QVERIFY(f.stop()->isEnabled() && f.timerRunning());
        // The next tick hides the message again.
        QTRY_VERIFY_WITH_TIMEOUT(!f.status()->isVisibleTo(&f.window), kPatience);
    }

    void tellsThePlayerWhenAFileFails() {
        Fixture f;
        const struct {
            bool MemoryStore::*fault;
            const char *status; // what the status line shows after it
            const char *title;  // the message box's
            const char *says;   // a part of its text
        } saves[] = {
            {&MemoryStore::failWrites, "ФАРТОЛЁТ", "Игра не сохранена", "Игра не сохранена"},
            // A save in place that the disk did not confirm is a save, with a warning.
            {&MemoryStore::writesUnconfirmed, "Игра сохранена", "Сохранение не подтверждено", ""},
            // So is a save written over the old file, which is not proof against a crash.
            {&MemoryStore::writesOverOld, "Игра сохранена", "Сохранение без защиты от сбоя", "не защищено от сбоя"},
        };
        QMessageBox *box = nullptr;
        for (const auto &save : saves) {
            f.store->*save.fault = true;
            f.action("MSave")->trigger();
            f.store->*save.fault = false;
            QCOMPARE(f.status()->text(), QString::fromUtf8(save.status));
            box = f.window.findChild<QMessageBox *>(QStringLiteral("failureMessage"));
            QVERIFY2(box, save.title);
            QCOMPARE(box->windowTitle(), QString::fromUtf8(save.title));
            QVERIFY2(box->text().contains(QString::fromUtf8(save.says)), qPrintable(box->text()));
            QVERIFY(!box->iconPixmap().isNull()); // the program's style keeps Qt's warning sign
            box->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }

        f.store->files["save.sav"] = "1\r\n2\r\n";
        f.action("MLoad")->trigger();
        QCOMPARE(f.counters(), (QStringList{"100", "", "", ""}));
        box = f.window.findChild<QMessageBox *>(QStringLiteral("failureMessage"));
        QVERIFY(box);
        QVERIFY(box->text().contains(QStringLiteral("меньше четырёх")));
        // One box for every failure, kept for a screen reader that still
        // holds it, its text plain, not to be selected (see style.cpp).
        QCOMPARE(f.window.findChildren<QMessageBox *>().size(), 1);
        for (const QLabel *label : box->findChildren<QLabel *>())
            if (label->text() == box->text()) {
                QCOMPARE(label->textInteractionFlags(), Qt::NoTextInteraction);
                // A window of its own, it takes the face of the others all the same.
                QCOMPARE(label->font(), fartolet::ui::StandardFont());
            }
    }

    void stopsTheReelsWhenClosed() {
        Fixture f;
        f.window.show();
        QTest::mouseClick(f.spin(), Qt::LeftButton);
        QVERIFY(f.timerRunning());
        f.window.close();
        QVERIFY(!f.timerRunning());
        QCOMPARE(f.counters(), (QStringList{"100", "", "", ""}));
    }

    // What the strict reading takes from the player's locale. Without a
    // language setting there is no grouping, though Qt's C locale has one.
    void readsTheSumInThePlayersLocale() {
        const auto withOptions = [](QLocale locale, QLocale::NumberOptions options) {
            locale.setNumberOptions(options);
            return locale;
        };
        const struct {
            QLocale locale;
            const char *decimal, *group;
        } rows[] = {
            {QLocale::c(), ".", ""},
            {withOptions(QLocale::c(), {}), ".", ""}, // LANG=C: Qt groups with "," there
            {withOptions(QLocale(QLocale::Russian, QLocale::Russia), QLocale::OmitGroupSeparator), ",", ""},
            {QLocale(QLocale::English, QLocale::UnitedStates), ".", ","},
            {QLocale(QLocale::German, QLocale::Germany), ",", "."},
            {QLocale(QLocale::Russian, QLocale::Russia), ",", "\u00A0"},
        };
        for (const auto &row : rows) {
            const fartolet::game::NumberLocale mapped = fartolet::ui::NumberLocaleOf(row.locale);
            QCOMPARE(QString::fromStdString(mapped.decimalSeparator), QString::fromUtf8(row.decimal));
            QCOMPARE(QString::fromStdString(mapped.groupSeparator), QString::fromUtf8(row.group));
        }
    }

    // Qt's own words reach the player too: the context menu of a counter
    // box and the buttons of a failure message.
    void speaksOnlyRussian() {
        Fixture f;
        const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        std::unique_ptr<QMenu> menu(f.get<QLineEdit>("TextBox1")->createStandardContextMenu());
        QVERIFY(!menu->actions().isEmpty());
        // The key names of the shortcuts (Ctrl+C) are those printed on the keys.
        for (const QAction *a : menu->actions())
            QVERIFY2(a->isSeparator() || !a->text().section(QLatin1Char('\t'), 0, 0).contains(latin),
                     qPrintable(a->text()));

        f.store->failWrites = true;
        f.action("MSave")->trigger();
        auto *box = f.window.findChild<QMessageBox *>(QStringLiteral("failureMessage"));
        QVERIFY(box);
        for (const QAbstractButton *button : box->buttons())
            QVERIFY2(!button->text().contains(latin), qPrintable(button->text()));
        box->close();
    }

    // Of what Qt's bridge to the screen readers prints, only the notice
    // that it sends no event for destroyed windows is left out; its other
    // messages, and the same words in another category, still go out.
    void leavesOutOnlyTheBridgesSubscriptionNotice() {
        const QLoggingCategory bridge("qt.accessibility.atspi");
        const QLoggingCategory other("fartolet.test");
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Window:Destroy:")));
        qCWarning(bridge).noquote() << "Subscription string not handled: \"Window:Destroy:\"";
        QTest::ignoreMessage(QtWarningMsg, "Could not find accessible on path: \"/x\"");
        qCWarning(bridge).noquote() << "Could not find accessible on path: \"/x\"";
        QTest::ignoreMessage(QtWarningMsg, "Subscription string not handled: \"Object:Other:\"");
        qCWarning(other).noquote() << "Subscription string not handled: \"Object:Other:\"";
    }

    void tellsAScreenReaderWhatItShows() {
        Fixture f;
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&f.window);
        QCOMPARE(window->role(), QAccessible::Window); // a frame to AT-SPI
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("ФАРТОЛЁТ 1.0"));

        const auto reelNames = [&] {
            QStringList names;
            for (const char *reel : {"Image1", "Image2", "Image3"})
                names << QAccessible::queryAccessibleInterface(f.get<QLabel>(reel))->text(QAccessible::Name);
            return names;
        };
        QCOMPARE(reelNames(), (QStringList{"Виноград", "Виноград", "Виноград"}));
        QStringList places;
        for (const char *reel : {"Image1", "Image2", "Image3"})
            places << QAccessible::queryAccessibleInterface(f.get<QLabel>(reel))->text(QAccessible::Description);
        QCOMPARE(places, (QStringList{"Левый барабан", "Средний барабан", "Правый барабан"}));
        QTest::mouseClick(f.spin(), Qt::LeftButton);
        QCOMPARE(reelNames(), (QStringList{"Барабан вращается", "Барабан вращается", "Барабан вращается"}));
        f.random->Queue(Symbol::Lemon, Symbol::Banana, Symbol::Apple);
        QTest::mouseClick(f.stop(), Qt::LeftButton);
        QCOMPARE(reelNames(), (QStringList{"Лимон", "Банан", "Яблоко"}));

        QTest::mouseClick(f.spin(), Qt::LeftButton);
        f.random->Queue(Symbol::Grapes, Symbol::Grapes, Symbol::Grapes);
        QTest::mouseClick(f.stop(), Qt::LeftButton);
        QCOMPARE(QAccessible::queryAccessibleInterface(f.status())->text(QAccessible::Name), QStringLiteral("ВЫИГРЫШ"));
    }

    // A keyboard player who lost finds the focus on Spin again after Reset.
    void resetGivesTheFocusBackToSpin() {
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&f.window, kPatience));
        f.withSum("1");
        QTest::keyClick(f.spin(), Qt::Key_Space);
        QTest::keyClick(f.stop(), Qt::Key_Space);
        QCOMPARE(f.status()->text(), QStringLiteral("ВЫ ПРОИГРАЛИ!"));
        QVERIFY(!qobject_cast<QPushButton *>(QApplication::focusWidget()));
        f.action("MReset")->trigger();
        QCOMPARE(QApplication::focusWidget(), f.spin());

        // The focus a player chose stays where it is when Spin was on already.
        f.get<QLineEdit>("Text1")->setFocus();
        f.action("MReset")->trigger();
        QCOMPARE(QApplication::focusWidget(), f.get<QLineEdit>("Text1"));
    }

    // The four edges of the frame come out equally thick at any scale of the
    // screen: the suite runs this at 1, 1.25, 1.5 and 2 as well.
    void frameLinesAreEven() {
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, kPatience));
        // The whole window: below the menu bar the client area may start
        // between two pixels of the screen.
        const QImage whole = f.window.grab().toImage();
        const qreal ratio = whole.devicePixelRatio();
        const int top = qRound(f.window.centralWidget()->y() * ratio);
        const QImage shot = whole.copy(0, top, whole.width(), whole.height() - top);
        const auto runs = [&](bool across, int at) {
            QList<int> widths;
            int run = 0;
            // Across the frame only, from its outside to its outside.
            const int length = qRound((across ? 310 : 170) * ratio);
            for (int i = 0; i < length; ++i) {
                const QColor c = across ? shot.pixelColor(i, at) : shot.pixelColor(at, i);
                if (c == QColor(Qt::black)) {
                    ++run;
                } else if (run > 0) {
                    widths << run;
                    run = 0;
                }
            }
            return widths;
        };
        const int width = qMax(1, qRound(ratio));
        QCOMPARE(runs(true, qRound(100 * ratio)), (QList<int>{width, width})); // left and right
        QCOMPARE(runs(false, qRound(150 * ratio)), (QList<int>{width, width})); // top and bottom
    }

    // On a screen of twice the density the reels show the pictures drawn at
    // twice the size, pixel for pixel; at scale 1 nothing changes.
    void drawsSharpPicturesAtHighDensity() {
        const QImage sharp = fartolet::ui::LoadSymbolPicture(Symbol::Grapes, 2.0).toImage();
        QCOMPARE(sharp.size(), QSize(170, 170));
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
        QCOMPARE(sharp.convertToFormat(QImage::Format_RGB32),
                 QImage(QStringLiteral(FARTOLET_ASSETS_DIR "/grapes@2x.bmp")).convertToFormat(QImage::Format_RGB32));
        const QPixmap between = fartolet::ui::LoadSymbolPicture(Symbol::Apple, 1.5);
        QCOMPARE(between.size(), QSize(128, 128));
        QCOMPARE(between.deviceIndependentSize(), QSizeF(128 / 1.5, 128 / 1.5));
        // Any scale above 1 takes the sharp picture, however little above.
        QCOMPARE(fartolet::ui::LoadSymbolPicture(Symbol::Apple, 1.05).size(), QSize(89, 89));
        QCOMPARE(fartolet::ui::LoadSymbolPicture(Symbol::Apple).toImage().convertToFormat(QImage::Format_RGB32),
                 QImage(QStringLiteral(FARTOLET_ASSETS_DIR "/apple.bmp")).convertToFormat(QImage::Format_RGB32));
        QVERIFY(fartolet::ui::ProgramIcon().availableSizes().contains(QSize(64, 64)));
    }

    // The pixels compiled into the program are those of the committed files,
    // as Qt's own readers decode them.
    void compiledPicturesEqualTheCommittedFiles() {
        const auto file = [](const char *name) {
            QImage image(QStringLiteral(FARTOLET_ASSETS_DIR "/") + QLatin1String(name));
            image.setDevicePixelRatio(1); // Qt reads "@2x" into the name as a ratio of 2
            return image.convertToFormat(QImage::Format_ARGB32);
        };
        const struct {
            Symbol symbol;
            const char *plain, *sharp;
        } rows[] = {{Symbol::Lemon, "lemon.bmp", "lemon@2x.bmp"},
                    {Symbol::Grapes, "grapes.bmp", "grapes@2x.bmp"},
                    {Symbol::Banana, "banana.bmp", "banana@2x.bmp"},
                    {Symbol::Apple, "apple.bmp", "apple@2x.bmp"}};
        for (const auto &row : rows) {
            const auto compiled = [&](qreal ratio) {
                QImage image = fartolet::ui::LoadSymbolPicture(row.symbol, ratio).toImage();
                image.setDevicePixelRatio(1);
                return image.convertToFormat(QImage::Format_ARGB32);
            };
            QCOMPARE(compiled(1), file(row.plain));
            QCOMPARE(compiled(2), file(row.sharp));
        }
        const QIcon icon = fartolet::ui::ProgramIcon();
        QCOMPARE(icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32), file("fartolet.ico"));
        for (const int size : {64, 128, 256})
            QCOMPARE(icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32),
                     file(qPrintable(QStringLiteral("fartolet-%1.png").arg(size))));
        QCOMPARE(icon.availableSizes(), (QList<QSize>{{32, 32}, {64, 64}, {128, 128}, {256, 256}}));
    }

    // Each picture is made once, with the window, and the reels show it
    // without making another.
    void reelsShareThePicturesMadeOnce() {
        for (int s = 0; s < 4; ++s) {
            const QPixmap picture = fartolet::ui::LoadSymbolPicture(static_cast<Symbol>(s));
            QCOMPARE(picture.size(), QSize(85, 85));
        }
        QVERIFY(fartolet::ui::ProgramIcon().availableSizes().contains(QSize(32, 32)));

        Fixture f;
        const qint64 grapes = f.holderPicture(2);
        QTest::mouseClick(f.spin(), Qt::LeftButton);
        f.random->Queue(Symbol::Grapes, Symbol::Grapes, Symbol::Grapes);
        QTest::mouseClick(f.stop(), Qt::LeftButton);
        QCOMPARE(f.holderPicture(2), grapes);
        QCOMPARE(f.reelPicture("Image1"), grapes);
    }
};

QTEST_MAIN(Form1Test)
#include "form1_test.moc"
