// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The two windows on KWin, Plasma's compositor, started by this test for
// itself in a window of an X server of its own (see nested_desktop.h). What
// the player does to a window through KWin's caption bar and key bindings,
// the test asks of KWin with a script over the session bus.
#include "nested_desktop.h"

#include "ui/accessibility.h"
#include "ui/style.h"

#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>
#include <QVersionNumber>
#include <QWindow>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

using fartolet::testing::BothWindows;
using fartolet::testing::kPatience;
using fartolet::testing::NestedDesktop;
using fartolet::testing::SizesTaken;
using fartolet::testing::StatesGiven;

namespace {

std::unique_ptr<NestedDesktop> gDesktop; // the X server that KWin runs in

// Runs `statement` in KWin's scripting for each window captioned `caption`,
// which the statement knows as `window`. KWin 5 lists its windows as
// clients, KWin 6 as windows, and each puts a loaded script at a path of
// its own.
bool kwinScript(const QString &caption, const QString &statement) {
    static int scripts = 0;
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/fartolet-kwin-XXXXXX.js"));
    if (!file.open())
        return false;
    // The caption as a string of the script: a JSON array's one element.
    const QByteArray quoted = QJsonDocument(QJsonArray{caption}).toJson(QJsonDocument::Compact);
    file.write(QStringLiteral("const windows = workspace.windowList ? workspace.windowList() : workspace.clientList();\n"
                              "for (const window of windows)\n"
                              "    if (window.caption === %1) {\n"
                              "        %2\n"
                              "    }\n")
                   .arg(QString::fromUtf8(quoted.mid(1).chopped(1)), statement)
                   .toUtf8());
    file.close();
    const QString name = QStringLiteral("fartolet-%1").arg(++scripts);
    QDBusInterface scripting(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                             QStringLiteral("org.kde.kwin.Scripting"));
    const QDBusReply<int> id = scripting.call(QStringLiteral("loadScript"), file.fileName(), name);
    if (!id.isValid())
        return false;
    bool ran = false;
    for (const QString &path : {QStringLiteral("/Scripting/Script%1"), QStringLiteral("/%1")}) {
        QDBusInterface script(QStringLiteral("org.kde.KWin"), path.arg(id.value()), QStringLiteral("org.kde.kwin.Script"));
        if (script.isValid() && script.call(QStringLiteral("run")).type() == QDBusMessage::ReplyMessage) {
            ran = true;
            break;
        }
    }
    scripting.call(QStringLiteral("unloadScript"), name);
    return ran;
}

} // namespace

class KWinTest : public QObject {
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
        QTest::addColumn<Qt::WindowState>("programAsks");
        QTest::addColumn<QString>("kwinDoes");
        QTest::addColumn<Qt::WindowState>("given");
        QTest::newRow("the program asks for maximised")
            << Qt::WindowMaximized << QString() << Qt::WindowNoState;
        QTest::newRow("the program asks for full screen")
            << Qt::WindowFullScreen << QString() << Qt::WindowFullScreen;
        QTest::newRow("KWin maximises")
            << Qt::WindowNoState << QStringLiteral("window.setMaximize(true, true);") << Qt::WindowNoState;
        QTest::newRow("KWin makes it full screen")
            << Qt::WindowNoState << QStringLiteral("window.fullScreen = true;") << Qt::WindowFullScreen;
        QTest::newRow("KWin tiles it to the left half")
            << Qt::WindowNoState
            << QStringLiteral("if ('activeWindow' in workspace) workspace.activeWindow = window;"
                              " else workspace.activeClient = window;"
                              " workspace.slotWindowQuickTileLeft();")
            << Qt::WindowNoState;
    }

    // At the first show and whatever the program or KWin asks for after,
    // each window ends at its own size in the normal state, and a game is
    // played. Where KWin gives the window a large state, the row sees it
    // given, and then undone by the program alone. KWin gives a window of
    // fixed size no maximised state, whoever asks for it: those rows see
    // that it never came. A window made full screen keeps its size
    // throughout; one that is maximised owes the compositor one frame at the
    // maximised size, which Qt 6.8 draws (Qt 6.4 makes the window afresh
    // instead).
    void keepTheirSize() {
        QFETCH(Qt::WindowState, programAsks);
        QFETCH(QString, kwinDoes);
        QFETCH(Qt::WindowState, given);
        BothWindows both;
        QVERIFY(both.open());
        for (QWidget *w : both.windows()) {
            const QSize size = w->maximumSize();
            QTRY_COMPARE_WITH_TIMEOUT(w->size(), size, kPatience);
            SizesTaken taken(w);
            StatesGiven states(w);
            if (kwinDoes.isEmpty())
                w->windowHandle()->setWindowStates(w->windowHandle()->windowStates() | programAsks);
            else
                QVERIFY(kwinScript(w->windowTitle(), kwinDoes));
            if (given != Qt::WindowNoState)
                QTRY_VERIFY2_WITH_TIMEOUT(states.given(given), qPrintable(w->objectName()), kPatience);
            else
                QTest::qWait(500); // KWin's answer, which has no state to wait for
            QTRY_VERIFY_WITH_TIMEOUT(
                !(w->windowHandle()->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)), kPatience);
            QTRY_COMPARE_WITH_TIMEOUT(w->size(), size, kPatience);
            if (given == Qt::WindowNoState)
                QVERIFY(!states.given(Qt::WindowMaximized) && !states.given(Qt::WindowFullScreen));
            const bool maximised = programAsks == Qt::WindowMaximized || given == Qt::WindowMaximized;
            if (!maximised || QLibraryInfo::version() < QVersionNumber(6, 5))
                for (const QSize sizeGiven : taken.sizes)
                    QCOMPARE(sizeGiven, size);
        }
        QVERIFY(both.playOneGame());
        both.about->close();
    }

    // F10 opens «Игра», and Right goes on to «Помощь», open on «О программе»,
    // which stays open. Not on Debian 12: when the menu that Right leaves
    // closes, KWin 5.27 takes the keyboard off it (`wl_keyboard.leave` of the
    // gone surface) and gives it to no window, not even the new menu, and Qt
    // 6.4 closes its menus when its windows lose the keyboard. There a
    // keyboard player opens «Помощь» by Alt, Right and Down (see
    // aboutAskedForAgainComesForward).
    void menusPassByTheArrows() {
        BothWindows both;
        QVERIFY(both.open());
        both.about->close();
        QVERIFY(gDesktop->pointerIn());
        QVERIFY(gDesktop->focusMain(both.main));
        auto *game = both.main.findChild<QMenu *>(QStringLiteral("menu1"));
        auto *help = both.main.findChild<QMenu *>(QStringLiteral("MHelp"));
        QVERIFY(gDesktop->xdotool({QStringLiteral("key"), QStringLiteral("F10")}));
        QTRY_VERIFY_WITH_TIMEOUT(game->isVisible() && game->windowHandle()->isExposed(), kPatience);
        QVERIFY(gDesktop->xdotool({QStringLiteral("key"), QStringLiteral("Right")}));
        QTRY_VERIFY_WITH_TIMEOUT(!game->isVisible() && (!help->isVisible() || help->windowHandle()->isExposed()),
                                 kPatience);
        QTest::qWait(500);
        if (QLibraryInfo::version() < QVersionNumber(6, 5))
            QEXPECT_FAIL("", "KWin 5.27 gives the keyboard to no window when a menu closes", Abort);
        QVERIFY(help->isVisible());
        QCOMPARE(help->activeAction(), both.main.findChild<QAction *>(QStringLiteral("MAbout")));
        QVERIFY(gDesktop->xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        QVERIFY(gDesktop->xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        QTRY_VERIFY_WITH_TIMEOUT(!help->isVisible(), kPatience);
    }

    void aboutAskedForAgainComesForward_data() {
        QTest::addColumn<NestedDesktop::Asks>("how");
        QTest::newRow("by pointer") << NestedDesktop::Asks::ByPointer;
        QTest::newRow("by keys") << NestedDesktop::Asks::ByKeys;
    }

    // About, asked for again with the player's clicks or keys on the menu
    // while the main window has the focus, comes to the front with the
    // focus. With the keys, KWin 5.27 takes the keyboard off the menu before
    // it gives it back to the main window, and grants nothing in between.
    void aboutAskedForAgainComesForward() {
        QFETCH(NestedDesktop::Asks, how);
        gDesktop->checkAboutComesForward(how);
    }
};

int main(int argc, char **argv) {
    if (int picture = 0; NestedDesktop::TakesPicture(argc, argv, picture))
        return picture;
    const fartolet::testing::NestedSession session("kwin");
    if (!session.started()) {
        std::fprintf(stderr, "Xvfb or the session bus did not start\n");
        return 1;
    }
    gDesktop = std::make_unique<NestedDesktop>(session.display());
    // KWin is run from a copy: the installed one carries a file capability
    // that a container may refuse to start, and KWin takes its own platform
    // plugin only under its own name.
    const std::filesystem::path kwin = session.runtime() / "kwin_wayland";
    std::error_code error;
    std::filesystem::copy_file(QStandardPaths::findExecutable(QStringLiteral("kwin_wayland")).toStdString(), kwin,
                               error);
    constexpr const char *kSocket = "fartolet-kwin";
    const pid_t server = error ? -1
                               : fartolet::testing::StartServer({kwin.string(), "--x11-display", session.display(),
                                                                 "--socket", kSocket, "--width", "1024", "--height",
                                                                 "768", "--no-lockscreen", "--no-global-shortcuts"});
    return fartolet::testing::RunOnServer<KWinTest>(argc, argv, "KWin", server > 0 && session.takeSocket(kSocket),
                                                    server, session.runtime());
}

#include "kwin_test.moc"
