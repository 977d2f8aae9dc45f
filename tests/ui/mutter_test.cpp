// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The two windows on mutter, GNOME's compositor, started by this test for
// itself in a window of an X server of its own (see nested_desktop.h).
#include "nested_desktop.h"

#include "ui/accessibility.h"
#include "ui/style.h"

#include <QLibraryInfo>
#include <QTest>
#include <QVersionNumber>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <string>

using fartolet::testing::BothWindows;
using fartolet::testing::kPatience;
using fartolet::testing::NestedDesktop;
using fartolet::testing::SizesTaken;
using fartolet::testing::StatesGiven;

namespace {

std::unique_ptr<NestedDesktop> gDesktop; // the X server that mutter runs in

} // namespace

class MutterTest : public QObject {
    Q_OBJECT

private slots:
    // As the program runs: its menus, whose arrows rest on a disabled item
    // too, and what screen readers are told.
    void initTestCase() {
        fartolet::ui::InstallAccessibility();
        fartolet::ui::InstallStyle();
        QVERIFY(gDesktop->pointerIn());
    }

    void keepTheirSize_data() {
        QTest::addColumn<Qt::WindowState>("state");
        QTest::addColumn<bool>("given");
        QTest::newRow("maximised, as the caption bar asks") << Qt::WindowMaximized << false;
        QTest::newRow("full screen") << Qt::WindowFullScreen << true;
    }

    // Whatever the program asks for, each window ends at its own size in
    // the normal state. mutter makes a window full screen, which the row
    // sees before it sees the program undo it; it gives a window of fixed
    // size no maximised state, and sends no word against it either, so the
    // program withdraws its own request. A full-screen window keeps its
    // size throughout; one that is maximised owes the compositor one frame
    // at the maximised size, which Qt 6.8 draws (Qt 6.4 makes the window
    // afresh instead).
    void keepTheirSize() {
        QFETCH(Qt::WindowState, state);
        QFETCH(bool, given);
        BothWindows both;
        QVERIFY(both.open());
        for (QWidget *w : both.windows()) {
            const QSize size = w->size();
            SizesTaken taken(w);
            StatesGiven states(w);
            w->windowHandle()->setWindowStates(w->windowHandle()->windowStates() | state);
            if (given)
                QTRY_VERIFY2_WITH_TIMEOUT(states.given(state), qPrintable(w->objectName()), kPatience);
            else
                QTest::qWait(500); // mutter's answer, which has no state to wait for
            QTRY_VERIFY_WITH_TIMEOUT(
                !(w->windowHandle()->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)), kPatience);
            QTRY_COMPARE_WITH_TIMEOUT(w->size(), size, kPatience);
            if (state == Qt::WindowFullScreen || QLibraryInfo::version() < QVersionNumber(6, 5))
                for (const QSize given : taken.sizes)
                    QCOMPARE(given, size);
        }
        QVERIFY(both.playOneGame());
        both.about->close();
    }

    void keepTheirSizeWhateverMutterDoes_data() {
        QTest::addColumn<QString>("keys");
        QTest::newRow("maximised, as Super+Up asks") << QStringLiteral("super+Up");
        QTest::newRow("tiled to the left half, as Super+Left asks") << QStringLiteral("super+Left");
    }

    // What mutter's own key bindings do to the window that has the focus
    // leaves each window at its own size and in the normal state throughout:
    // mutter neither maximises nor tiles a window of fixed size, so this row
    // sees mutter's part alone (keepTheirSize sees the program's).
    void keepTheirSizeWhateverMutterDoes() {
        QFETCH(QString, keys);
        BothWindows both;
        QVERIFY(both.open());
        for (QWidget *w : both.windows()) {
            if (w == &both.main)
                QVERIFY(gDesktop->focusMain(both.main));
            else
                QVERIFY(gDesktop->askForAboutAgain(both.main));
            QTRY_VERIFY_WITH_TIMEOUT(w->isActiveWindow(), kPatience);
            const QSize size = w->maximumSize();
            SizesTaken taken(w);
            StatesGiven states(w);
            QVERIFY(gDesktop->xdotool({QStringLiteral("key"), keys}));
            QTest::qWait(500); // mutter's answer, which has no state to wait for
            QVERIFY(!states.given(Qt::WindowMaximized) && !states.given(Qt::WindowFullScreen));
            QVERIFY(!(w->windowHandle()->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)));
            QCOMPARE(w->size(), size);
            for (const QSize given : taken.sizes)
                QCOMPARE(given, size);
        }
        QVERIFY(both.playOneGame());
        both.about->close();
    }

    void aboutAskedForAgainComesForward_data() {
        QTest::addColumn<NestedDesktop::Asks>("how");
        QTest::newRow("by pointer") << NestedDesktop::Asks::ByPointer;
        QTest::newRow("by keys") << NestedDesktop::Asks::ByKeys;
    }

    // About, asked for again with the player's clicks or keys on the menu
    // while the main window has the focus, comes to the front with the
    // focus: mutter grants an activation only in the name of the focused
    // window and the player's last press there.
    void aboutAskedForAgainComesForward() {
        QFETCH(NestedDesktop::Asks, how);
        gDesktop->checkAboutComesForward(how);
    }
};

int main(int argc, char **argv) {
    if (int picture = 0; NestedDesktop::TakesPicture(argc, argv, picture))
        return picture;
    const fartolet::testing::NestedSession session("mutter");
    if (!session.started()) {
        std::fprintf(stderr, "Xvfb or the session bus did not start\n");
        return 1;
    }
    gDesktop = std::make_unique<NestedDesktop>(session.display());
    constexpr const char *kSocket = "fartolet-mutter";
    const pid_t mutter = fartolet::testing::StartServer(
        {"mutter", "--nested", "--wayland", "--no-x11", std::string("--wayland-display=") + kSocket});
    return fartolet::testing::RunOnServer<MutterTest>(argc, argv, "mutter", session.takeSocket(kSocket), mutter,
                                                      session.runtime());
}

#include "mutter_test.moc"
