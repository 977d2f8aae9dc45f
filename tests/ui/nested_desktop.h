// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the suites of compositors nested in a window of an X server share.
// Such a compositor tells a program nothing of where it shows a window: the
// suite finds the main window by its green on a picture of the X server's
// screen, and clicks there with the X pointer, which the compositor passes on
// as the player's.
#pragma once

#include "desktop_session.h"

#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>

namespace fartolet::testing {

// An X server, a runtime folder and a session bus for a nested compositor,
// each of the suite's own, set in the environment for the compositor and the
// suite. The bus and the X server end with the session; RunOnServer removes
// the runtime folder.
class NestedSession {
public:
    explicit NestedSession(const std::string &name) : runtime_("/tmp/fartolet-" + name + "-XXXXXX") {
        xvfb_ = StartXvfb(display_);
        if (display_.empty() || ::mkdtemp(runtime_.data()) == nullptr)
            return;
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        StubOutScreencast();
        std::string address;
        bus_ = StartSessionBus(address);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        ::setenv("DISPLAY", display_.c_str(), 1);
        started_ = !address.empty();
    }
    ~NestedSession() {
        StopServer(bus_);
        StopServer(xvfb_);
    }
    NestedSession(const NestedSession &) = delete;
    NestedSession &operator=(const NestedSession &) = delete;

    bool started() const { return started_; }
    const std::string &display() const { return display_; }
    std::filesystem::path runtime() const { return runtime_; }

    // Waits for the compositor to answer on its socket, then sets it as the
    // suite's display: true where it answered.
    bool takeSocket(const char *socket) const {
        ::setenv("WAYLAND_DISPLAY", socket, 1);
        ::setenv("QT_QPA_PLATFORM", "wayland", 1);
        return WaitUntil([socket] { return WaylandAnswers(socket); });
    }

private:
    // GNOME Shell 48 has its screencast service started on the session bus,
    // which on a fresh, loaded machine took the bus's two minutes to time
    // out while the shell answered the suite no more. No test records the
    // screen: the bus finds, first in its runtime folder, a service of that
    // name that fails at once. The bus reads those folders only where no one
    // else may write to them, whatever the user's umask.
    void StubOutScreencast() const {
        const std::filesystem::path bus = std::filesystem::path(runtime_) / "dbus-1";
        const std::filesystem::path services = bus / "services";
        std::error_code error;
        std::filesystem::create_directories(services, error);
        for (const auto &folder : {bus, services})
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
        std::ofstream(services / "org.gnome.Shell.Screencast.service")
            << "[D-BUS Service]\nName=org.gnome.Shell.Screencast\nExec=/bin/false\n";
    }

    std::string display_;
    std::string runtime_;
    pid_t xvfb_ = -1;
    pid_t bus_ = -1;
    bool started_ = false;
};

class NestedDesktop {
public:
    // The X server that the compositor runs in.
    explicit NestedDesktop(std::string x11Display)
        : x11Display_(std::move(x11Display)), self_(std::filesystem::read_symlink("/proc/self/exe").string()) {}

    // Takes the picture that screenPicture asks for, where this program was
    // run again for it: true where it was, with the result in `exitCode`.
    static bool TakesPicture(int argc, char **argv, int &exitCode) {
        if (argc != 3 || std::strcmp(argv[1], "--picture") != 0)
            return false;
        QGuiApplication app(argc, argv);
        exitCode = QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
        return true;
    }

    // A picture of the X server's screen, taken by this program run again on
    // X11: the suite itself is a client of the compositor.
    QImage screenPicture() const {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("screen.png"));
        QProcess grab;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(x11Display_));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        grab.setProcessEnvironment(environment);
        grab.start(QString::fromStdString(self_), {QStringLiteral("--picture"), file});
        if (!grab.waitForFinished(kPatience) || grab.exitCode() != 0)
            return {};
        return QImage(file);
    }

    // The main window's green, also where another window's shadow darkens
    // it (GNOME Shell 48 casts the active window's shadow some 30 pixels
    // wide over the windows below, which may leave none of the main
    // window's green as it is).
    static bool IsGreen(QRgb pixel) {
        return qRed(pixel) < 16 && qBlue(pixel) < 16 && qGreen(pixel) >= 96 && qGreen(pixel) <= 136;
    }

    // The top-left corner of the main window's green client area on the X
    // server's screen: nothing else that the compositor shows has its green.
    std::optional<QPoint> greenCorner() const {
        return greenCorner(screenPicture().convertToFormat(QImage::Format_RGB32));
    }
    static std::optional<QPoint> greenCorner(const QImage &picture) {
        std::optional<QPoint> corner;
        for (int y = 0; y < picture.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                if (!IsGreen(line[x]))
                    continue;
                corner = corner ? QPoint(std::min(corner->x(), x), corner->y()) : QPoint(x, y);
                break;
            }
        }
        return corner;
    }

    // The corner once the compositor has settled the window: the same on
    // two pictures a moment apart.
    std::optional<QPoint> settledCorner() const {
        const std::optional<QPoint> first = greenCorner();
        QTest::qWait(300);
        return first && first == greenCorner() ? first : std::nullopt;
    }

    bool xdotool(const QStringList &words) const {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(x11Display_));
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral("xdotool"), words);
        return tool.waitForFinished(kPatience) && tool.exitCode() == 0;
    }

    // Brings the X pointer into the compositor's window from outside it: a
    // nested compositor passes the pointer on only once it has come in.
    bool pointerIn() const {
        return xdotool({QStringLiteral("mousemove"), QStringLiteral("1020"), QStringLiteral("760")}) &&
               xdotool({QStringLiteral("mousemove"), QStringLiteral("400"), QStringLiteral("300")});
    }

    // A click with the X pointer at a point of the X server's screen. The
    // button is held until `done` holds, as a hand holds it while a menu
    // opens, for `holdFor` milliseconds at most, and a moment more, as long
    // as a hand's click takes.
    bool click(QPoint at, const std::function<bool()> &done, int holdFor = 2000) const {
        const bool pressed =
            xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}) &&
            xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        const bool held = pressed && QTest::qWaitFor(done, holdFor);
        QTest::qWait(150);
        return xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}) && held;
    }

    // Clicks until `done` holds after the click: a compositor may take the
    // first click after the pointer came in for itself. Each click waits
    // twice as long as the one before, so that a loaded machine's late
    // answer is not taken for a lost click (a second click on a menu's
    // title would close the menu that the first one opened).
    // The point is asked for afresh before each click, where `where` gives
    // none, the click waits for it.
    bool clickUntil(const std::function<std::optional<QPoint>()> &where, const std::function<bool()> &done) const {
        for (int wait = 1000; wait <= kPatience; wait *= 2) {
            const std::optional<QPoint> at = where();
            if (!at)
                QTest::qWait(wait);
            else if (click(*at, done, 2 * wait) && QTest::qWaitFor(done, wait))
                return true;
        }
        return false;
    }
    bool clickUntil(QPoint at, const std::function<bool()> &done) const {
        return clickUntil([at] { return std::optional<QPoint>(at); }, done);
    }

    // A point of the main window's green that is in view: the middle of the
    // lowest green row's first run. On X11, Qt knows where both windows are
    // on the X server's screen, which the nested desktop shows at the same
    // place: only the main window's own client area counts, and not where
    // About is. A loaded compositor may still show the test before's window
    // elsewhere, or not yet About, and a click there would fall on About
    // (on its OK, now and then, with mutter).
    std::optional<QPoint> greenInView(const ui::Form1 &main) const {
        const QImage picture = screenPicture().convertToFormat(QImage::Format_RGB32);
        std::optional<QRect> client;
        QRect about;
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            const QWidget *area = main.centralWidget();
            client = QRect(area->mapToGlobal(QPoint(0, 0)), area->size());
            // About's frame as Qt knows it is no guide: before the window
            // manager has told, it is the client area alone, and mutter 48
            // counts its invisible borders and shadow in (61, 92, 61 and
            // 67 pixels, seen once), which can hide all the main window's
            // green. Left out is About's client area with room for any
            // window manager's caption bar and border around it.
            constexpr int kCaptionRoom = 48;
            constexpr int kBorderRoom = 8;
            if (const ui::Form2 *shown = main.aboutWindow(); shown && shown->isVisible())
                about = shown->geometry().adjusted(-kBorderRoom, -kCaptionRoom, kBorderRoom, kBorderRoom);
        }
        for (int y = picture.height() - 1; y >= 0; --y) {
            const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            const auto free = [&](int x) {
                return IsGreen(line[x]) && (!client || client->contains(x, y)) && !about.contains(x, y);
            };
            int first = 0;
            while (first < picture.width() && !free(first))
                ++first;
            if (first == picture.width())
                continue;
            int last = first;
            while (last < picture.width() && free(last))
                ++last;
            return QPoint(first + (last - first) / 2, y);
        }
        return std::nullopt;
    }

    // The main window to the front with the focus, with a click on its
    // green wherever About leaves it in view (mutter centres About on the
    // main window, KWin puts About's caption bar over the main window's top
    // edge). The green is looked for anew before each click: on a loaded
    // machine the first look may still find the window of the test before,
    // which the compositor has not yet taken down.
    bool focusMain(const ui::Form1 &main) const {
        return clickUntil([this, &main] { return greenInView(main); }, [&main] { return main.isActiveWindow(); });
    }

    // About asked for again with the player's clicks: the main window to
    // the front, then «Помощь» and «О программе». True where every click
    // was taken.
    bool askForAboutAgain(ui::Form1 &main) const {
        std::optional<QPoint> corner;
        if (!focusMain(main) || !QTest::qWaitFor([&] { return (corner = settledCorner()).has_value(); }, kPatience))
            return false;
        // Where a point of the main window, given as Qt places it on its
        // screen, lies on the X server's screen: the same way from the
        // client area's corner.
        const auto onScreen = [&](QPoint pointOnScreen) {
            return *corner + pointOnScreen - main.centralWidget()->mapToGlobal(QPoint(0, 0));
        };
        QMenuBar *bar = main.menuBar();
        auto *help = main.findChild<QMenu *>(QStringLiteral("MHelp"));
        const QPoint helpItem = onScreen(bar->mapToGlobal(bar->actionGeometry(help->menuAction()).center()));
        // The menu is clicked once the compositor shows it, not when Qt
        // has asked.
        if (!clickUntil(helpItem, [help] { return help->isVisible() && help->windowHandle()->isExposed(); }))
            return false;
        const QRect item = help->actionGeometry(main.findChild<QAction *>(QStringLiteral("MAbout")));
        return click(onScreen(help->mapToGlobal(item.center())), [] { return true; }) &&
               QTest::qWaitFor([help] { return !help->isVisible(); }, kPatience);
    }

    // About asked for again with the player's keys once a click has brought
    // the main window to the front: Alt opens the menu bar, Right goes to
    // «Помощь», Down opens it on «О программе», the first item that can be
    // chosen, and Return chooses it. The menus are the program's own only
    // in its style, where the arrows rest on the disabled «Как играть» too
    // (a second Down would). True where each key was taken.
    bool askForAboutAgainByKeys(ui::Form1 &main) const {
        QMenuBar *bar = main.menuBar();
        auto *help = main.findChild<QMenu *>(QStringLiteral("MHelp"));
        auto *about = main.findChild<QAction *>(QStringLiteral("MAbout"));
        const auto key = [this](const char *name, const std::function<bool()> &taken) {
            return xdotool({QStringLiteral("key"), QString::fromLatin1(name)}) && QTest::qWaitFor(taken, kPatience);
        };
        return focusMain(main) && key("alt", [bar] { return bar->activeAction() != nullptr; }) &&
               key("Right", [bar, help] { return bar->activeAction() == help->menuAction(); }) &&
               key("Down",
                   [help, about] {
                       return help->isVisible() && help->windowHandle()->isExposed() && help->activeAction() == about;
                   }) &&
               key("Return", [help] { return !help->isVisible(); });
    }

    enum class Asks { ByPointer, ByKeys };

    // About, asked for again with the player's clicks or keys on the menu
    // while the main window has the focus, comes to the front with the
    // focus. A failure is recorded for the test that calls it.
    void checkAboutComesForward(Asks how = Asks::ByPointer) const {
        BothWindows both;
        QVERIFY(both.open());
        QVERIFY(how == Asks::ByKeys ? askForAboutAgainByKeys(both.main) : askForAboutAgain(both.main));
        QTRY_VERIFY_WITH_TIMEOUT(both.about->isActiveWindow(), kPatience);
        QTRY_VERIFY_WITH_TIMEOUT(!both.main.isActiveWindow(), kPatience);
        QCOMPARE(both.main.aboutWindow(), both.about);
        both.about->close();
    }

private:
    std::string x11Display_;
    std::string self_;
};

} // namespace fartolet::testing
