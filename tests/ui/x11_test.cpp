// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The two windows under a real window manager, on an Xvfb display of its
// own, both started by this test: openbox unless FARTOLET_TEST_WM names
// metacity, mutter or fluxbox. What only a window manager can
// do to a window, such as minimising it, is done here through xdotool, as a
// task bar would.
#include "desktop_session.h"
#include "keyboard_player.h"
#include "screen_reader.h"

#include "ui/accessibility.h"
#include "ui/style.h"

#include <QApplication>
#include <QDBusObjectPath>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <QtMath>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

using fartolet::game::Symbol;
using fartolet::testing::BothWindows;
using fartolet::testing::kPatience;
using fartolet::testing::MemoryStore;
using fartolet::testing::PatternRandom;
using fartolet::testing::ScreenReader;
using fartolet::testing::StartServer;
using fartolet::ui::Form2;
namespace keyboard = fartolet::testing::keyboard;

namespace {

QString xdotool(const QStringList &arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(kPatience)) {
        process.kill();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Asks the window manager to minimise the window, as a task bar would, and
// asks again while it has not: a window manager that is still taking a new
// window in hand may let the first request pass.
bool minimiseAsTheDesktopWould(QWidget *w) {
    for (int waited = 0; waited < kPatience && !w->isMinimized(); waited += 500) {
        xdotool({QStringLiteral("windowminimize"), QString::number(w->winId())});
        QTest::qWait(500);
    }
    return w->isMinimized();
}

// Whether the window manager stacks `upper` above `lower`, as its list of
// windows from the bottom to the top says.
bool stackedAbove(const QWidget *upper, const QWidget *lower) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    xprop.waitForFinished(kPatience);
    const QStringList ids = QString::fromUtf8(xprop.readAllStandardOutput())
                                .section(QLatin1Char('#'), 1)
                                .split(QLatin1Char(','), Qt::SkipEmptyParts);
    qsizetype upperAt = -1;
    qsizetype lowerAt = -1;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const WId id = ids[i].trimmed().toULongLong(nullptr, 16);
        if (id == upper->winId())
            upperAt = i;
        else if (id == lower->winId())
            lowerAt = i;
    }
    return upperAt > lowerAt && lowerAt >= 0;
}

// A real click of the mouse at a point of the screen, through the X server
// and the window manager, as a player makes it.
void clickAt(QPoint where) {
    xdotool({QStringLiteral("mousemove"), QString::number(where.x()), QString::number(where.y()), QStringLiteral("click"),
             QStringLiteral("1")});
}

// The window manager that the suite runs under, by the name it gives
// itself, and whether it manages the window (has given it WM_STATE).
QString windowManagerName() {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    xprop.waitForFinished(kPatience);
    const QString line = QString::fromUtf8(xprop.readAllStandardOutput());
    const QString id = line.section(QLatin1Char('#'), 1).trimmed();
    if (id.isEmpty())
        return {};
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_NAME")});
    xprop.waitForFinished(kPatience);
    return QString::fromUtf8(xprop.readAllStandardOutput()).section(QLatin1Char('"'), 1, 1);
}

bool managed(const QWidget *w) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()), QStringLiteral("WM_STATE")});
    xprop.waitForFinished(kPatience);
    return QString::fromUtf8(xprop.readAllStandardOutput()).contains(QLatin1String("Normal"));
}

// The window's frame as the window manager says it drew it round the
// window (_NET_FRAME_EXTENTS), in the window's own pixels; none before it
// has drawn a caption bar.
std::optional<QRect> drawnFrame(const QWidget *w) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(w->winId()), QStringLiteral("_NET_FRAME_EXTENTS")});
    xprop.waitForFinished(kPatience);
    const QStringList sides = QString::fromUtf8(xprop.readAllStandardOutput())
                                  .section(QLatin1Char('='), 1)
                                  .split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (sides.size() != 4 || sides[2].trimmed().toInt() <= 0)
        return std::nullopt;
    const qreal scale = w->devicePixelRatioF();
    const auto side = [&](int i) { return qCeil(sides[i].trimmed().toInt() / scale); };
    return w->geometry().adjusted(-side(0), -side(2), side(1), side(3));
}

// Counts how often the watched window is hidden.
class HideCounter final : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Hide)
            ++count;
        return false;
    }
};

// The visible windows of another process, by their X ids.
QStringList windowsOf(qint64 pid) {
    return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                    QString::number(pid)})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// What the screen shows of another program's window.
QImage lookAt(const QString &id) {
    return QGuiApplication::primaryScreen()->grabWindow(id.toULongLong()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether the game's window shows its green client area: most of its
// pixels are the client area's green, which a window that has not painted
// yet (black, or the server's background) never shows.
bool showsItsGreen(const QImage &shot) {
    if (shot.isNull())
        return false;
    const QRgb green = qRgb(0, 128, 0);
    qsizetype greens = 0;
    for (int y = 0; y < shot.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
        greens += std::count(line, line + shot.width(), green);
    }
    return greens * 2 > qsizetype(shot.width()) * shot.height();
}

// The window of another program once it is settled: it has the focus
// that the window manager gives a new window, it shows its green, and a
// look a moment later shows the same (the focus drawn, nothing pending).
QImage settledLook(const QString &id) {
    QImage shot;
    const bool settled = QTest::qWaitFor(
        [&] {
            if (xdotool({QStringLiteral("getactivewindow")}).toULongLong() != id.toULongLong())
                return false;
            const QImage first = lookAt(id);
            if (!showsItsGreen(first))
                return false;
            QTest::qWait(300);
            shot = lookAt(id);
            return shot == first;
        },
        kPatience);
    return settled ? shot : QImage();
}

} // namespace

// The global menu's registrar, which takes every window's menu and shows
// none of them.
class MenuRegistrar final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.AppMenu.Registrar")

public slots:
    void RegisterWindow(uint, const QDBusObjectPath &) {}
    void UnregisterWindow(uint) {}
};

class X11Test : public QObject {
    Q_OBJECT

    MenuRegistrar registrar_;

private slots:
    void initTestCase() {
        fartolet::ui::InstallAccessibility();
        // The program's own style, in which the arrows in a menu rest on a
        // disabled item.
        fartolet::ui::InstallStyle();
        // A desktop with a global menu (KDE Plasma's, Unity's) owns the
        // registrar's name on the session bus before any program starts;
        // here the suite owns it on its own bus.
        QVERIFY(QDBusConnection::sessionBus().registerObject(QStringLiteral("/com/canonical/AppMenu/Registrar"),
                                                             &registrar_, QDBusConnection::ExportAllSlots));
        QVERIFY(QDBusConnection::sessionBus().registerService(QStringLiteral("com.canonical.AppMenu.Registrar")));
    }

    // On such a desktop the menu bar stays in the window, which keeps its
    // size: the desktop's global menu does not take it.
    void keepsItsMenuBarWhereTheDesktopHasAGlobalMenu() {
        fartolet::ui::Form1 window{std::make_unique<PatternRandom>(), std::make_unique<MemoryStore>()};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kPatience));
        QVERIFY(window.menuBar()->isVisible());
        QVERIFY(window.menuBar()->height() > 0);
        QCOMPARE(window.centralWidget()->size(), QSize(312, 308));
        QCOMPARE(window.size(), QSize(312, 308 + window.menuBar()->height()));
    }

    // The suite's window manager has taken both windows in hand.
    void runsUnderItsWindowManager() {
        // By the name it gives itself: "Openbox", "Metacity (Marco)", "KWin" for kwin_x11.
        const QString manager = QString::fromLocal8Bit(qgetenv("FARTOLET_TEST_WM")).section(QLatin1Char('_'), 0, 0);
        QVERIFY2(windowManagerName().toLower().contains(manager), qPrintable(windowManagerName()));
        BothWindows both;
        QVERIFY(both.open());
        for (const QWidget *w : both.windows())
            QTRY_VERIFY_WITH_TIMEOUT(managed(w), kPatience);
        both.about->close();
    }

    // With About open over the main window, a mouse player clicks the main
    // window where About leaves it free, and then «Вращать» and «Стоп»,
    // which About covered: the main window came to the front and its
    // buttons took the clicks. About is still open, one window.
    void aMouseClickBringsTheMainWindowBackOverAbout() {
        BothWindows both;
        QVERIFY(both.open());
        QTRY_VERIFY_WITH_TIMEOUT(both.about->isActiveWindow(), kPatience);
        fartolet::ui::Form1 &main = both.main;
        auto *spin = main.findChild<QPushButton *>(QStringLiteral("Command1"));
        auto *stop = main.findChild<QPushButton *>(QStringLiteral("Command9"));
        const QRect about = both.about->frameGeometry();
        QVERIFY(about.contains(spin->mapToGlobal(spin->rect().center())));
        // Below About, on the main window's last counter's label, and clear
        // of the borders that some window managers draw unseen round About.
        const QPoint free(spin->mapToGlobal(QPoint(0, 0)).x() + 150, main.geometry().bottom() - 10);
        QVERIFY(free.y() > about.bottom() + 15);
        // A window manager that is still taking About in hand (mutter)
        // lets a click pass unanswered; a player would click again.
        for (int waited = 0; waited < kPatience && !main.isActiveWindow(); waited += 500) {
            clickAt(free);
            QTest::qWait(500);
        }
        QVERIFY(main.isActiveWindow());
        QTRY_VERIFY_WITH_TIMEOUT(stackedAbove(&main, both.about), kPatience);
        clickAt(spin->mapToGlobal(spin->rect().center()));
        QTRY_VERIFY_WITH_TIMEOUT(stop->isEnabled(), kPatience);
        clickAt(stop->mapToGlobal(stop->rect().center()));
        QTRY_COMPARE_WITH_TIMEOUT(main.findChild<QLineEdit *>(QStringLiteral("TextBox2"))->text(), QStringLiteral(" 1"),
                                  kPatience);
        QVERIFY(both.about->isVisible());
        QCOMPARE(main.aboutWindow(), both.about);
        both.about->close();
    }

    void aboutComesBackFromMinimised() {
        BothWindows both;
        QVERIFY(both.open());
        fartolet::ui::Form1 &main = both.main;
        QAction *about = main.findChild<QAction *>(QStringLiteral("MAbout"));
        Form2 *window = both.about;

        QVERIFY(minimiseAsTheDesktopWould(window));
        about->trigger();
        QCOMPARE(main.aboutWindow(), window);
        QTRY_VERIFY_WITH_TIMEOUT(!window->isMinimized() && window->isVisible(), kPatience);
        QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), kPatience);

        // Closing the main window while About is minimised leaves no
        // program running out of sight.
        QVERIFY(minimiseAsTheDesktopWould(window));
        main.close();
        QTRY_VERIFY_WITH_TIMEOUT(!window->isMinimized() && window->isVisible(), kPatience);
        window->close();
    }

    // The task bar and the window switcher find the icon at every size up
    // to 256 px, so that none has to scale a small one up.
    void offersTheIconAtEverySize() {
        BothWindows both;
        QVERIFY(both.open());
        const auto iconsOf = [](const QWidget *w) {
            QProcess xprop;
            xprop.start(QStringLiteral("xprop"), {QStringLiteral("-len"), QStringLiteral("1000000"), // all of it
                                                 QStringLiteral("-id"), QString::number(w->winId()),
                                                 QStringLiteral("_NET_WM_ICON")});
            xprop.waitForFinished(kPatience);
            return QString::fromUtf8(xprop.readAllStandardOutput());
        };
        // The main window is handed the large sizes once its first frame is out.
        for (const QWidget *w : both.windows())
            for (const int size : {32, 64, 128, 256})
                QTRY_VERIFY2_WITH_TIMEOUT(iconsOf(w).contains(QStringLiteral("Icon (%1 x %1)").arg(size)),
                                          qPrintable(w->objectName()), kPatience);
        both.about->close();
    }

    // «О программе» again, with About open behind the active main window:
    // About comes to the front with the keyboard, and was not taken down
    // and shown anew on the way.
    void aboutAskedForAgainComesToTheFront() {
        BothWindows both;
        QVERIFY(both.open());
        fartolet::ui::Form1 &main = both.main;
        main.activateWindow();
        main.raise();
        QTRY_VERIFY_WITH_TIMEOUT(main.isActiveWindow(), kPatience);
        HideCounter hides;
        both.about->installEventFilter(&hides);
        main.findChild<QAction *>(QStringLiteral("MAbout"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(both.about->isActiveWindow(), kPatience);
        QCOMPARE(main.aboutWindow(), both.about);
        QCOMPARE(hides.count, 0);
        both.about->close();
    }

    // At a scale of 1 each window's client area stands where it is
    // designed to; at a larger scale, where that would leave a window partly
    // off a small screen, each starts wholly on it, its frame included.
    void startsInItsPlaceOrWhollyOnTheScreen() {
        BothWindows both;
        QVERIFY(both.open());
        fartolet::ui::Form1 &main = both.main;
        const qreal scale = main.devicePixelRatioF();
        if (scale == 1) {
            QTRY_COMPARE_WITH_TIMEOUT(main.centralWidget()->mapToGlobal(QPoint(0, 0)), QPoint(225, 133), kPatience);
            QTRY_COMPARE_WITH_TIMEOUT(both.about->mapToGlobal(QPoint(0, 0)), QPoint(203, 192), kPatience);
        } else {
            const QRect room = main.screen()->availableGeometry();
            QVERIFY2(!room.contains(QRect(QPoint(225, 133 - main.menuBar()->height()), main.size())),
                     "the screen is large enough for the designed place: this proves nothing");
            for (const QWidget *w : both.windows()) {
                // Once the window manager has framed it, by the frame that
                // it says it drew: Qt may go on taking a frame of nothing,
                // as it was before the window manager drew it.
                std::optional<QRect> frame;
                QTRY_VERIFY_WITH_TIMEOUT((frame = drawnFrame(w)).has_value(), kPatience);
                QVERIFY2(room.contains(*frame), qPrintable(w->objectName()));
            }
        }
        both.about->close();
    }

    // What the window manager offers for each window (_NET_WM_ALLOWED_ACTIONS),
    // as its caption bar's buttons show it: never maximise, and for About no
    // minimise either, where the window manager takes the Motif hints' word
    // for it (metacity). openbox leaves the minimise button to every window
    // of the normal and dialog types whatever the hints say, and kwin_x11
    // to every one that is not of a special type.
    void offerNoButtonsBeyondTheirOwn() {
        BothWindows both;
        QVERIFY(both.open());
        const auto actions = [](const QWidget *w) {
            QProcess xprop;
            xprop.start(QStringLiteral("xprop"),
                        {QStringLiteral("-id"), QString::number(w->winId()), QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
            xprop.waitForFinished(kPatience);
            return QString::fromUtf8(xprop.readAllStandardOutput());
        };
        for (const QWidget *w : both.windows()) {
            QTRY_VERIFY_WITH_TIMEOUT(actions(w).contains(QLatin1String("_NET_WM_ACTION_CLOSE")), kPatience);
            QVERIFY2(!actions(w).contains(QLatin1String("MAXIMIZE")), qPrintable(actions(w)));
        }
        QVERIFY(actions(&both.main).contains(QLatin1String("_NET_WM_ACTION_MINIMIZE")));
        const QString manager = windowManagerName().toLower();
        if (manager.contains(QLatin1String("openbox")) || manager.contains(QLatin1String("kwin")))
            QVERIFY(actions(both.about).contains(QLatin1String("_NET_WM_ACTION_MINIMIZE")));
        else
            QVERIFY2(!actions(both.about).contains(QLatin1String("MINIMIZE")), qPrintable(actions(both.about)));
        both.about->close();
    }

    void neitherWindowCanBeMaximised() {
        BothWindows both;
        QVERIFY(both.open());
        for (QWidget *w : both.windows()) {
            const QSize size = w->size();
            w->windowHandle()->setWindowStates(Qt::WindowMaximized);
            QTest::qWait(300);
            QTRY_VERIFY_WITH_TIMEOUT(!(w->windowState() & Qt::WindowMaximized), kPatience);
            QCOMPARE(w->size(), size);
        }
        both.about->close();
    }

    // A blind player hears each message of the status line as it appears,
    // wherever the focus is: a win, a big win, two saves, a load, a loss and
    // a reset, each once, and nothing of a game that wins nothing.
    void screenReadersHearEachMessage() {
        ScreenReader reader;
        QVERIFY(reader.listen());
        auto *random = new PatternRandom;
        auto *store = new MemoryStore;
        fartolet::ui::Form1 window{std::unique_ptr<PatternRandom>(random), std::unique_ptr<MemoryStore>(store)};
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window, kPatience));
        // The program sends the events once it has learnt that they are
        // listened to: a message of a label of the suite's own is heard
        // then. It may be said more than once, late too, and is no part of
        // what the game is heard to say.
        QLabel probe;
        fartolet::ui::MakeMessageLabel(&probe);
        probe.setText(QStringLiteral("probe"));
        QTRY_VERIFY_WITH_TIMEOUT((fartolet::ui::Announce(&probe, false), reader.heard().contains(probe.text())),
                                 kPatience);
        const auto heard = [&] {
            QStringList said = reader.heard();
            said.removeAll(probe.text());
            return said;
        };
        reader.clear();

        auto *spin = window.findChild<QPushButton *>(QStringLiteral("Command1"));
        auto *stop = window.findChild<QPushButton *>(QStringLiteral("Command9"));
        const auto play = [&](Symbol a, Symbol b, Symbol c) {
            random->Queue(a, b, c);
            QTest::keyClick(spin, Qt::Key_Space);
            QTest::keyClick(stop, Qt::Key_Space);
        };
        const auto choose = [&](const char *name) { window.findChild<QAction *>(QLatin1String(name))->trigger(); };
        const auto withSumOne = [&] {
            fartolet::game::Form1State state = window.state();
            state.TextBox1 = "1";
            window.setState(state);
        };
        const auto failingSave = [&] {
            store->failWrites = true;
            choose("MSave");
            store->failWrites = false;
            auto *box = window.findChild<QMessageBox *>(QStringLiteral("failureMessage"));
            QVERIFY(box);
            box->close();
        };
        // A game whose sum is no number, loaded while the reels turn: the
        // line says so at every tick, and is heard once.
        const auto loadNoNumberWhileSpinning = [&] {
            store->files["save.sav"] = "abc\r\n1\r\n0\r\n0\r\n";
            random->Queue(Symbol::Lemon, Symbol::Grapes, Symbol::Apple);
            QTest::keyClick(spin, Qt::Key_Space);
            choose("MLoad");
        };
        const auto ticksThenStop = [&] {
            const int reseeds = random->reseeds;
            QTRY_VERIFY_WITH_TIMEOUT(random->reseeds >= reseeds + 3, kPatience);
            QTest::keyClick(stop, Qt::Key_Space);
        };
        const struct {
            std::function<void()> step;
            QStringList heard;
        } steps[] = {
            {[&] { play(Symbol::Grapes, Symbol::Grapes, Symbol::Grapes); }, {"ВЫИГРЫШ"}},
            {[&] { play(Symbol::Apple, Symbol::Apple, Symbol::Apple); }, {"ВЫИГРЫШ"}}, // the same again
            {[&] { play(Symbol::Banana, Symbol::Banana, Symbol::Banana); }, {"БОЛЬШОЙ ВЫИГРЫШ"}},
            {[&] { play(Symbol::Lemon, Symbol::Grapes, Symbol::Apple); }, {}},
            {[&] { choose("MSave"); }, {"Игра сохранена"}},
            {[&] { choose("MSave"); }, {"Игра сохранена"}},
            {[&] { choose("MLoad"); }, {"Игра загружена"}},
            {failingSave, {}}, // its message box speaks for itself
            {loadNoNumberWhileSpinning, {"Игра загружена", "СУММА НЕ ЧИСЛО"}},
            {ticksThenStop, {}},
            {withSumOne, {}},
            {[&] { play(Symbol::Lemon, Symbol::Grapes, Symbol::Apple); }, {"ВЫ ПРОИГРАЛИ!"}},
            {[&] { choose("MReset"); }, {"Сброс"}},
        };
        QStringList expected;
        for (const auto &step : steps) {
            step.step();
            expected << step.heard;
            // Heard as it comes, and once.
            QTRY_COMPARE_WITH_TIMEOUT(heard(), expected, kPatience);
            QTest::qWait(200);
            QCOMPARE(heard(), expected);
        }
        // Nothing took the keyboard focus from the buttons.
        QCOMPARE(QApplication::focusWidget(), spin);
    }

    // A blind player reads each counter's whole text, over the bus as Orca
    // asks for it: Orca 43 read «100» as «10» and «0» as nothing.
    void screenReadersReadEachCounterWhole() {
        ScreenReader reader;
        QVERIFY(reader.listen());
        fartolet::ui::Form1 window{std::make_unique<PatternRandom>(), std::make_unique<MemoryStore>()};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kPatience));
        auto *sum = window.findChild<QLineEdit *>(QStringLiteral("TextBox1"));
        for (const char *text : keyboard::kCounterTexts) {
            keyboard::showSum(window, text);
            QCOMPARE(reader.readInRuns(sum), QString::fromLatin1(text));
        }
    }

    // A player who plays by the keyboard alone: Return and Enter click the
    // focused button of either window, and F10 and the arrows reach every
    // item of the menus. The same with a screen reader listening, through
    // which Qt then passes every key.
    void playsByTheKeyboardAlone_data() {
        QTest::addColumn<bool>("listened");
        QTest::newRow("alone") << false;
        QTest::newRow("with a screen reader") << true;
    }

    void playsByTheKeyboardAlone() {
        QFETCH(bool, listened);
        ScreenReader reader;
        if (listened)
            QVERIFY(reader.listen());
        auto *random = new PatternRandom;
        fartolet::ui::Form1 window{std::unique_ptr<PatternRandom>(random), std::make_unique<MemoryStore>()};
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window, kPatience));
        keyboard::returnClicksTheFocusedButtonAlone(window, *random);
        if (QTest::currentTestFailed())
            return;
        keyboard::f10AndTheArrowsReachEveryItem(window, *random);
        if (QTest::currentTestFailed())
            return;
        keyboard::returnClicksAboutsOk(window);
    }

    // A window that a menu item opens by the keyboard takes the focus
    // straight from the menus. Were it given back to the main window's
    // control first, while the desktop had not yet made the new window
    // active, a screen reader would hear that control in between: Orca 48
    // read About twice, with «ФАРТОЛЁТ 1.0» and «Вращать» between. Once the
    // window has closed, the focus is back where F10 found it.
    void windowsOpenedFromTheMenusTakeTheFocusStraight_data() {
        QTest::addColumn<bool>("inHelp");
        QTest::addColumn<int>("downs");
        QTest::addColumn<bool>("failingSaves");
        QTest::newRow("About") << true << 0 << false;
        QTest::newRow("the box of a failed save") << false << 1 << true;
    }

    void windowsOpenedFromTheMenusTakeTheFocusStraight() {
        QFETCH(bool, inHelp);
        QFETCH(int, downs);
        QFETCH(bool, failingSaves);
        auto *store = new MemoryStore;
        store->failWrites = failingSaves;
        fartolet::ui::Form1 window{std::make_unique<PatternRandom>(), std::unique_ptr<MemoryStore>(store)};
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window, kPatience));
        auto *spin = window.findChild<QPushButton *>(QStringLiteral("Command1"));
        QCOMPARE(window.focusWidget(), spin);
        auto *menu = window.findChild<QMenu *>(QStringLiteral("menu1"));
        fartolet::testing::keyboard::press(window, Qt::Key_F10);
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), kPatience);
        if (inHelp) {
            fartolet::testing::keyboard::click(menu, Qt::Key_Right);
            menu = window.findChild<QMenu *>(QStringLiteral("MHelp"));
            QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), kPatience);
        }
        for (int i = 0; i < downs; ++i)
            fartolet::testing::keyboard::click(menu, Qt::Key_Down);

        QSignalSpy moves(qApp, &QApplication::focusChanged);
        QTest::keyClick(menu, Qt::Key_Return); // the menu closes on the press
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() && QApplication::activeWindow() != &window, kPatience);
        QWidget *opened = QApplication::activeWindow();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() && QApplication::focusWidget()->window() == opened,
                                 kPatience);
        for (const QList<QVariant> &move : std::as_const(moves))
            QVERIFY2(move.at(1).value<QWidget *>() != spin, "the focus went back to «Вращать» on the way");
        QCOMPARE(window.focusWidget(), spin);

        opened->close();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), spin, kPatience);
    }

    // The real program starts without loading an image-format plugin or an
    // input method: its pictures are compiled in and it takes no typing.
    void startsWithoutImagePluginsOrInputMethod() {
        QTemporaryDir folder;
        QProcess game;
        game.setWorkingDirectory(folder.path());
        game.start(QStringLiteral(FARTOLET_BINARY), {});
        QVERIFY(game.waitForStarted());
        QStringList windows;
        QTRY_VERIFY_WITH_TIMEOUT(!(windows = windowsOf(game.processId())).isEmpty(), kPatience);
        QTRY_VERIFY_WITH_TIMEOUT(showsItsGreen(lookAt(windows.last())), kPatience); // painted
        QFile maps(QStringLiteral("/proc/%1/maps").arg(game.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QString mapped = QString::fromUtf8(maps.readAll());
        game.terminate();
        QVERIFY(game.waitForFinished(kPatience));
        QVERIFY(mapped.contains(QLatin1String("libqxcb"))); // the list is the one wanted
        QVERIFY2(!mapped.contains(QLatin1String("/imageformats/")), "an image-format plugin is loaded");
        QVERIFY2(!mapped.contains(QLatin1String("/platforminputcontexts/")), "an input method is loaded");
    }

    // Qt's own options, given to the real program, change nothing: the same
    // caption and the same pixels as without them.
    void argumentsChangeNothing() {
        QTemporaryDir folder;
        QImage shots[2];
        const QStringList runs[] = {
            {},
            {QStringLiteral("-qwindowtitle"), QStringLiteral("X"), QStringLiteral("-reverse"), QStringLiteral("-style"),
             QStringLiteral("fusion")},
        };
        for (int i = 0; i < 2; ++i) {
            QProcess game;
            game.setWorkingDirectory(folder.path());
            game.start(QStringLiteral(FARTOLET_BINARY), runs[i]);
            QVERIFY(game.waitForStarted());
            QStringList windows;
            QTRY_VERIFY_WITH_TIMEOUT(!(windows = windowsOf(game.processId())).isEmpty(), kPatience);
            const QString id = windows.last();
            QCOMPARE(xdotool({QStringLiteral("getwindowname"), id}), QStringLiteral("ФАРТОЛЁТ 1.0"));
            shots[i] = settledLook(id);
            QVERIFY2(!shots[i].isNull(), "the window never settled with its green shown");
            // A loaded machine may draw the second run's focus late.
            if (i == 1)
                QTRY_COMPARE_WITH_TIMEOUT((shots[1] = lookAt(id)), shots[0], kPatience);
            game.terminate();
            QVERIFY(game.waitForFinished(kPatience));
        }
    }
};

int main(int argc, char **argv) {
    std::string display;
    const pid_t xvfb = fartolet::testing::StartXvfb(display);
    if (display.empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    // A runtime folder of the suite's own, where the screen readers' bus
    // puts its socket, so that suites side by side do not meet there.
    char runtime[] = "/tmp/fartolet-x11-XXXXXX";
    if (::mkdtemp(runtime) == nullptr)
        return 1;
    ::setenv("XDG_RUNTIME_DIR", runtime, 1);
    // A session bus of the suite's own, on which the screen readers' bus
    // starts.
    std::string address;
    const pid_t bus = fartolet::testing::StartSessionBus(address);
    if (address.empty()) {
        std::fprintf(stderr, "dbus-daemon did not start\n");
        return 1;
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    ::setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);

    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    // openbox unless told: FARTOLET_TEST_WM=metacity, of the GNOME family.
    std::string manager = std::getenv("FARTOLET_TEST_WM") ? std::getenv("FARTOLET_TEST_WM") : "";
    if (manager.empty())
        manager = "openbox";
    ::setenv("FARTOLET_TEST_WM", manager.c_str(), 1);
    std::vector<std::string> command{manager};
    if (manager == "openbox")
        command.push_back("--sm-disable");
    else if (manager == "mutter")
        command.insert(command.end(), {"--x11", "--replace"});
    else if (manager != "fluxbox")
        command.push_back("--replace");
    const pid_t windowManager = StartServer(command);

    int result = 1;
    {
        QApplication app(argc, argv);
        // The window manager is up once it has taken a window in hand. The
        // window is shown once the manager has named itself on the root
        // window, and shown again while it is not taken: openbox, starting,
        // may leave a window's first map unanswered.
        QWidget probe;
        const auto takesAWindow = [&probe] {
            for (int wait = 1000; wait <= kPatience; wait *= 2) {
                probe.show();
                if (QTest::qWaitFor([&probe] { return managed(&probe); }, wait))
                    return true;
                probe.hide();
            }
            return false;
        };
        if (fartolet::testing::WaitUntil(
                [] { return std::system("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q '#'") == 0; }) &&
            takesAWindow()) {
            probe.close();
            X11Test test;
            result = QTest::qExec(&test, argc, argv);
        } else {
            std::fprintf(stderr, "%s took no window in hand within %d s: no test was run\n", manager.c_str(),
                         fartolet::testing::kPatience / 1000);
        }
    }
    fartolet::testing::StopServer(windowManager);
    fartolet::testing::StopServer(bus);
    std::filesystem::remove_all(runtime);
    fartolet::testing::StopServer(xvfb);
    return result;
}

#include "x11_test.moc"
