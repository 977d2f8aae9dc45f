// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The two windows on mutter, GNOME's compositor, started by this test for
// itself in a window of an X server of its own. mutter tells a program
// nothing of where it shows a window: the test finds the main window by its
// green on a picture of the X server's screen, and clicks there with the X
// pointer, which mutter passes on as the player's.
#include "desktop_session.h"

#include <QGuiApplication>
#include <QImage>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QVersionNumber>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>

using fartolet::testing::BothWindows;
using fartolet::testing::SizesTaken;

namespace {

std::string gX11Display; // the X server that mutter runs in
std::string gSelf;       // this program, which also takes the pictures

// A picture of the X server's screen, taken by this program run again on
// X11 (see main): the suite itself is a client of mutter.
QImage screenPicture() {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("screen.png"));
    QProcess grab;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(gX11Display));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    grab.setProcessEnvironment(environment);
    grab.start(QString::fromStdString(gSelf), {QStringLiteral("--picture"), file});
    if (!grab.waitForFinished(10000) || grab.exitCode() != 0)
        return {};
    return QImage(file);
}

// The top-left corner of the main window's green client area on the X
// server's screen: nothing else that mutter shows has its green.
std::optional<QPoint> greenCorner() {
    const QImage picture = screenPicture().convertToFormat(QImage::Format_RGB32);
    const QRgb green = qRgb(0, 128, 0);
    std::optional<QPoint> corner;
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (line[x] != green)
                continue;
            corner = corner ? QPoint(std::min(corner->x(), x), corner->y()) : QPoint(x, y);
            break;
        }
    }
    return corner;
}

// The corner once mutter has settled the window: the same on two pictures
// a moment apart.
std::optional<QPoint> settledCorner() {
    const std::optional<QPoint> first = greenCorner();
    QTest::qWait(300);
    return first && first == greenCorner() ? first : std::nullopt;
}

bool xdotool(const QStringList &words) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(gX11Display));
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), words);
    return tool.waitForFinished(5000) && tool.exitCode() == 0;
}

// A click with the X pointer at a point of the X server's screen. The button
// is held until `done` holds, as a hand holds it while a menu opens.
bool click(QPoint at, const std::function<bool()> &done) {
    const bool pressed = xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}) &&
                         xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    const bool held = pressed && QTest::qWaitFor(done, 2000);
    return xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}) && held;
}

// Clicks until `done` holds after the click, a few times at most: mutter
// may take the first click after the pointer came in for itself.
bool clickUntil(QPoint at, const std::function<bool()> &done) {
    for (int tries = 0; tries < 5; ++tries)
        if (click(at, done) && QTest::qWaitFor(done, 1000))
            return true;
    return false;
}

// Where a point of the main window, given as Qt places it on its screen,
// lies on the X server's screen: the same way from the client area's corner.
QPoint onScreen(const fartolet::ui::Form1 &main, QPoint corner, QPoint pointOnScreen) {
    return corner + pointOnScreen - main.centralWidget()->mapToGlobal(QPoint(0, 0));
}

} // namespace

class MutterTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // A nested mutter passes the X pointer on once it has come in from
        // outside its window.
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("1020"), QStringLiteral("760")}));
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("400"), QStringLiteral("300")}));
    }

    void keepTheirSize_data() {
        QTest::addColumn<Qt::WindowState>("state");
        QTest::newRow("maximised, as the caption bar asks") << Qt::WindowMaximized;
        QTest::newRow("full screen") << Qt::WindowFullScreen;
    }

    // Whatever the program asks for, each window ends at its own size in
    // the normal state. A full-screen window keeps its size throughout; one
    // that mutter maximises owes it one frame at the maximised size, which
    // Qt 6.8 draws (Qt 6.4 makes the window afresh instead).
    void keepTheirSize() {
        QFETCH(Qt::WindowState, state);
        BothWindows both;
        QVERIFY(both.open());
        for (QWidget *w : both.windows()) {
            const QSize size = w->size();
            SizesTaken taken(w);
            w->windowHandle()->setWindowStates(w->windowHandle()->windowStates() | state);
            QTest::qWait(500);
            QTRY_VERIFY(!(w->windowHandle()->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)));
            QTRY_COMPARE(w->size(), size);
            if (state == Qt::WindowFullScreen || QLibraryInfo::version() < QVersionNumber(6, 5))
                for (const QSize given : taken.sizes)
                    QCOMPARE(given, size);
        }
        QTest::mouseClick(both.main.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        QTest::mouseClick(both.main.findChild<QPushButton *>(QStringLiteral("Command9")), Qt::LeftButton);
        QCOMPARE(both.main.state().TextBox2, std::string(" 1"));
        both.about->close();
    }

    // About, asked for again with the player's clicks on the menu while the
    // main window has the focus, comes to the front with the focus: mutter
    // grants an activation only in the name of the focused window and the
    // player's last press there.
    void aboutAskedForAgainComesForward() {
        BothWindows both;
        QVERIFY(both.open());
        std::optional<QPoint> corner;
        QTRY_VERIFY_WITH_TIMEOUT((corner = settledCorner()).has_value(), 10000);
        // The main window to the front, with a click on its client area's
        // top edge, which About, wherever mutter puts it, leaves in view.
        QVERIFY(clickUntil(*corner + QPoint(150, 1), [&both] { return both.main.isActiveWindow(); }));
        QTRY_VERIFY_WITH_TIMEOUT((corner = settledCorner()).has_value(), 10000);
        QMenuBar *bar = both.main.menuBar();
        auto *help = both.main.findChild<QMenu *>(QStringLiteral("MHelp"));
        const QPoint helpItem =
            onScreen(both.main, *corner, bar->mapToGlobal(bar->actionGeometry(help->menuAction()).center()));
        // The menu is clicked once mutter shows it, not when Qt has asked.
        QVERIFY(clickUntil(helpItem, [help] { return help->isVisible() && help->windowHandle()->isExposed(); }));
        const QRect item = help->actionGeometry(both.main.findChild<QAction *>(QStringLiteral("MAbout")));
        QVERIFY(click(onScreen(both.main, *corner, help->mapToGlobal(item.center())), [] { return true; }));
        QTRY_VERIFY(!help->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(both.about->isActiveWindow(), 3000);
        QTRY_VERIFY(!both.main.isActiveWindow());
        QCOMPARE(both.main.aboutWindow(), both.about);
        both.about->close();
    }
};

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--picture") == 0) {
        QGuiApplication app(argc, argv);
        return QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    gSelf = std::filesystem::read_symlink("/proc/self/exe").string();

    const pid_t xvfb = fartolet::testing::StartXvfb(gX11Display);
    char runtime[] = "/tmp/fartolet-mutter-XXXXXX";
    if (gX11Display.empty() || ::mkdtemp(runtime) == nullptr) {
        std::fprintf(stderr, "Xvfb did not start\n");
        fartolet::testing::StopServer(xvfb);
        return 1;
    }
    ::setenv("XDG_RUNTIME_DIR", runtime, 1);
    std::string bus;
    const pid_t busDaemon = fartolet::testing::StartSessionBus(bus);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
    ::setenv("DISPLAY", gX11Display.c_str(), 1);
    constexpr const char *kSocket = "fartolet-mutter";
    const pid_t mutter = fartolet::testing::StartServer(
        {"mutter", "--nested", "--wayland", "--no-x11", std::string("--wayland-display=") + kSocket});
    const std::filesystem::path socket = std::filesystem::path(runtime) / kSocket;
    for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
        ::usleep(100'000);
    ::setenv("WAYLAND_DISPLAY", kSocket, 1);
    ::setenv("QT_QPA_PLATFORM", "wayland", 1);
    const int result = fartolet::testing::RunOnServer<MutterTest>(argc, argv, "mutter", !bus.empty() &&
                                                                  std::filesystem::exists(socket), mutter, runtime);
    fartolet::testing::StopServer(busDaemon);
    fartolet::testing::StopServer(xvfb);
    return result;
}

#include "mutter_test.moc"
