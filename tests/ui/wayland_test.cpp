// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The two windows on a real Wayland compositor: weston, without a screen,
// started by this test for itself, with its debugging interface open so that
// the test can read where weston shows each surface.
#include "desktop_session.h"
#include "keyboard_player.h"

#include "ui/accessibility.h"
#include "ui/style.h"

#include <QFile>
#include <QLineEdit>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QVersionNumber>
#include <QWindow>

#include <cstdlib>
#include <filesystem>
#include <optional>

using fartolet::testing::BothWindows;
using fartolet::testing::kPatience;
using fartolet::testing::StatesGiven;
namespace keyboard = fartolet::testing::keyboard;

namespace {

constexpr const char *kSocket = "fartolet-test";

// The ways a window is asked to grow. Every caption bar of Qt's Wayland
// plugin (bradient, and adwaita from Qt 6.8) answers a click on its
// maximise button, and adwaita a double-click on the caption, with the
// same call on the native window.
enum class Ask { CaptionBar, ShowMaximized, ShowFullScreen };

void ask(QWidget *w, Ask how) {
    switch (how) {
    case Ask::CaptionBar: {
        QWindow *window = w->windowHandle();
        window->setWindowStates(window->windowStates() ^ Qt::WindowMaximized);
        break;
    }
    case Ask::ShowMaximized:
        w->showMaximized();
        break;
    case Ask::ShowFullScreen:
        w->showFullScreen();
        break;
    }
}

// One of weston's surfaces on screen: what the compositor knows of it, as
// its scene graph tells. A surface made afresh has a new id.
struct OnScreen {
    int surface = -1;
    QPoint place;
    bool operator==(const OnScreen &other) const { return surface == other.surface && place == other.place; }
};

char *toString(const std::optional<OnScreen> &shown) {
    if (!shown)
        return qstrdup("not in view");
    return qstrdup(qPrintable(QStringLiteral("surface %1 at (%2, %3)")
                                  .arg(shown->surface)
                                  .arg(shown->place.x())
                                  .arg(shown->place.y())));
}

// The toplevel of the given title in weston's scene graph, or none where it
// is not in view (weston keeps a minimised surface out of its layers).
std::optional<OnScreen> onScreen(const QString &title) {
    QProcess debug;
    debug.start(QStringLiteral("weston-debug"), {QStringLiteral("scene-graph")});
    if (!debug.waitForFinished(kPatience))
        return std::nullopt;
    const QString graph = QString::fromUtf8(debug.readAllStandardOutput());
    static const QRegularExpression view(
        QStringLiteral(R"(surface ID (\d+), top-level window '([^\n]*)' of [^\n]*\n\s*position: \((-?[\d.]+), (-?[\d.]+)\))"));
    for (auto it = view.globalMatch(graph); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(2) == title)
            return OnScreen{match.captured(1).toInt(),
                            QPoint(qRound(match.captured(3).toDouble()), qRound(match.captured(4).toDouble()))};
    }
    return std::nullopt;
}

// What a player does that brings About forward: «О программе» once more,
// or closing the main window. The compositor's answer takes a few turns.
void bringAboutForward(BothWindows &both, bool mainCloses) {
    if (mainCloses)
        both.main.close();
    else
        both.main.findChild<QAction *>(QStringLiteral("MAbout"))->trigger();
    QTest::qWait(500);
}

} // namespace

class WaylandTest : public QObject {
    Q_OBJECT

private slots:
    // As the program runs: what screen readers are told, and the style in
    // which the arrows in a menu rest on a disabled item.
    void initTestCase() {
        fartolet::ui::InstallAccessibility();
        fartolet::ui::InstallStyle();
    }

    // The windows are weston's: Qt speaks Wayland, and weston shows both.
    void westonShowsBothWindows() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        BothWindows both;
        QVERIFY(both.open());
        for (QWidget *w : both.windows())
            QTRY_VERIFY2_WITH_TIMEOUT(onScreen(w->windowTitle()).has_value(), qPrintable(w->windowTitle()), kPatience);
        both.about->close();
    }

    void neitherWindowCanGrow_data() {
        QTest::addColumn<Ask>("how");
        QTest::newRow("the caption bar's maximise button") << Ask::CaptionBar;
        QTest::newRow("showMaximized()") << Ask::ShowMaximized;
        QTest::newRow("showFullScreen()") << Ask::ShowFullScreen;
    }

    // Whatever asks, each window ends at its own size in the normal state,
    // the program keeps its connection, and the game goes on. weston grants
    // each ask, which the row sees before it sees weston give the normal
    // state back at the program's word; only then is the same surface back
    // in its place, and a loaded weston may take its time. Qt 6.4, which
    // cannot draw the frame that a maximised window owes, withdraws that ask
    // by making the window afresh instead, which weston places as it likes.
    void neitherWindowCanGrow() {
        QFETCH(Ask, how);
        constexpr Qt::WindowStates kLarge = Qt::WindowMaximized | Qt::WindowFullScreen;
        const bool sameSurface = how == Ask::ShowFullScreen || QLibraryInfo::version() >= QVersionNumber(6, 5);
        BothWindows both;
        QVERIFY(both.open());
        for (QWidget *w : both.windows()) {
            const QSize size = w->size();
            QTRY_VERIFY_WITH_TIMEOUT(onScreen(w->windowTitle()).has_value(), kPatience);
            const std::optional<OnScreen> before = onScreen(w->windowTitle());
            StatesGiven states(w);
            ask(w, how);
            if (sameSurface) {
                const Qt::WindowState asked = how == Ask::ShowFullScreen ? Qt::WindowFullScreen : Qt::WindowMaximized;
                QTRY_VERIFY2_WITH_TIMEOUT(states.given(asked), qPrintable(w->objectName()), kPatience);
                QTRY_VERIFY2_WITH_TIMEOUT(!(states.states.last() & kLarge), qPrintable(w->objectName()), kPatience);
            } else {
                QTest::qWait(300); // the window made afresh, which has no state to wait for
            }
            QTRY_VERIFY2_WITH_TIMEOUT(!(w->windowHandle()->windowStates() & kLarge), qPrintable(w->objectName()),
                                      kPatience);
            QTRY_COMPARE_WITH_TIMEOUT(w->size(), size, kPatience);
            QVERIFY(!(w->windowState() & kLarge));
            QVERIFY(QTest::qWaitForWindowExposed(w, kPatience));
            QTest::qWait(300);
            QCOMPARE(w->size(), size);
            if (sameSurface)
                QTRY_COMPARE_WITH_TIMEOUT(onScreen(w->windowTitle()), before, kPatience);
        }
        QVERIFY(both.playOneGame());
        both.about->close();
    }

    // The real program on Wayland maps what it shows and nothing more: Qt's
    // caption bar, but no input-method plugin (it takes no typing) and no
    // image-format plugin (its pictures are compiled in). From Qt 6.5 on,
    // a window drawn in shared memory also maps none of Mesa's drivers and
    // no EGL client-buffer plugin; Qt 6.4 loads them to learn whether it
    // may draw the caption bar.
    void startsWithTheCaptionBarAlone() {
        QTemporaryDir folder;
        QProcess game;
        game.setWorkingDirectory(folder.path());
        game.start(QStringLiteral(FARTOLET_BINARY), {});
        QVERIFY(game.waitForStarted());
        QString mapped;
        const auto readMaps = [&] {
            QFile maps(QStringLiteral("/proc/%1/maps").arg(game.processId()));
            mapped = maps.open(QIODevice::ReadOnly) ? QString::fromUtf8(maps.readAll()) : QString();
            return mapped.contains(QLatin1String("/wayland-decoration-client/"));
        };
        QTRY_VERIFY_WITH_TIMEOUT(readMaps(), kPatience); // the window is decorated
        // and painted: weston shows a toplevel once its first frame is in.
        QTRY_VERIFY_WITH_TIMEOUT(onScreen(QStringLiteral("ФАРТОЛЁТ 1.0")).has_value(), kPatience);
        readMaps();
        game.terminate();
        QVERIFY(game.waitForFinished(kPatience));
        QVERIFY(mapped.contains(QLatin1String("/platforms/libqwayland"))); // the list is the one wanted
        QVERIFY2(!mapped.contains(QLatin1String("/platforminputcontexts/")), "an input method is loaded");
        QVERIFY2(!mapped.contains(QLatin1String("/imageformats/")), "an image-format plugin is loaded");
        if (QLibraryInfo::version() >= QVersionNumber(6, 5)) {
            QVERIFY2(!mapped.contains(QLatin1String("/wayland-graphics-integration-client/")),
                     "an EGL client-buffer plugin is loaded");
            for (const char *mesa : {"libEGL_mesa", "/dri/", "_dri.so", "libgallium"})
                QVERIFY2(!mapped.contains(QLatin1String(mesa)), mesa);
        }
    }

    void aboutStaysWhereItIs_data() {
        QTest::addColumn<bool>("mainCloses");
        QTest::newRow("About asked for again") << false;
        QTest::newRow("the main window closed") << true;
    }

    // About in view is one surface that stays in its place, whatever the
    // player does with the main window: weston, which offers no activation,
    // would put a surface made afresh anywhere at random.
    void aboutStaysWhereItIs() {
        QFETCH(bool, mainCloses);
        BothWindows both;
        QVERIFY(both.open());
        const QString title = both.about->windowTitle();
        QTRY_VERIFY_WITH_TIMEOUT(onScreen(title).has_value(), kPatience);
        const std::optional<OnScreen> before = onScreen(title);
        bringAboutForward(both, mainCloses);
        QCOMPARE(onScreen(title), before);
        QCOMPARE(both.main.aboutWindow(), both.about);
        QVERIFY(both.about->isVisible());
        both.about->close();
    }

    void aboutComesBackFromMinimised_data() { aboutStaysWhereItIs_data(); }

    // Minimised as the caption bar does it, About comes back when it is
    // chosen again or when the main window closes, as a surface made afresh:
    // Wayland gives no other way back. Back in view, it stays where it is.
    void aboutComesBackFromMinimised() {
        QFETCH(bool, mainCloses);
        BothWindows both;
        QVERIFY(both.open());
        const QString title = both.about->windowTitle();
        QTRY_VERIFY_WITH_TIMEOUT(onScreen(title).has_value(), kPatience);
        both.about->windowHandle()->setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY_WITH_TIMEOUT(!onScreen(title).has_value(), kPatience);
        bringAboutForward(both, mainCloses);
        QCOMPARE(both.main.aboutWindow(), both.about);
        QVERIFY(QTest::qWaitForWindowExposed(both.about, kPatience));
        QVERIFY(both.about->isVisible() && !both.about->isMinimized());
        QTRY_VERIFY_WITH_TIMEOUT(onScreen(title).has_value(), kPatience);
        const std::optional<OnScreen> back = onScreen(title);
        bringAboutForward(both, false);
        QCOMPARE(onScreen(title), back);
        both.about->close();
    }

    // A player who plays by the keyboard alone: Return and Enter click the
    // focused button of either window, and F10 and the arrows reach every
    // item of the menus; a screen reader reads each counter's whole text.
    void playsByTheKeyboardAlone() {
        auto *random = new fartolet::testing::PatternRandom;
        fartolet::ui::Form1 window{std::unique_ptr<fartolet::testing::PatternRandom>(random),
                                   std::make_unique<fartolet::testing::MemoryStore>()};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kPatience));
        auto *sum = window.findChild<QLineEdit *>(QStringLiteral("TextBox1"));
        for (const char *text : keyboard::kCounterTexts) {
            keyboard::showSum(window, text);
            QCOMPARE(keyboard::readInRuns(sum), QString::fromLatin1(text));
        }
        keyboard::showSum(window, "100");
        // weston's headless output has no keyboard.
        keyboard::returnClicksTheFocusedButtonAlone(window, *random, keyboard::OnBoxes::DoNotPress);
        if (QTest::currentTestFailed())
            return;
        keyboard::f10AndTheArrowsReachEveryItem(window, *random);
        if (QTest::currentTestFailed())
            return;
        keyboard::returnClicksAboutsOk(window);
    }

    // An About window that the player closed stays closed when the main
    // window closes: only one left in view, as Wayland cannot tell
    // minimised, is brought back.
    void aClosedAboutStaysClosed() {
        BothWindows both;
        QVERIFY(both.open());
        const QString title = both.about->windowTitle();
        QTRY_VERIFY_WITH_TIMEOUT(onScreen(title).has_value(), kPatience);
        both.about->close();
        QTRY_VERIFY_WITH_TIMEOUT(!onScreen(title).has_value(), kPatience);
        both.main.close();
        QTest::qWait(500);
        QVERIFY(!onScreen(title).has_value());
        QVERIFY(!both.main.aboutWindow() || !both.main.aboutWindow()->isVisible());
    }
};

int main(int argc, char **argv) {
    char runtime[] = "/tmp/fartolet-wayland-XXXXXX";
    if (::mkdtemp(runtime) == nullptr)
        return 1;
    ::setenv("XDG_RUNTIME_DIR", runtime, 1);
    ::setenv("WAYLAND_DISPLAY", kSocket, 1);
    ::setenv("QT_QPA_PLATFORM", "wayland", 1);
    ::unsetenv("DISPLAY");

    const pid_t weston = fartolet::testing::StartServer({"weston", "--backend=headless-backend.so",
                                                         std::string("--socket=") + kSocket, "--width=1024",
                                                         "--height=768", "--idle-time=0", "--debug"});
    const bool up = fartolet::testing::WaitUntil([] { return fartolet::testing::WaylandAnswers(kSocket); });
    return fartolet::testing::RunOnServer<WaylandTest>(argc, argv, "weston", up, weston, runtime);
}

#include "wayland_test.moc"
