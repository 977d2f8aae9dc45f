// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The two windows on sway, the tiling compositor, started by this test for
// itself in a window of an X server of its own: sway floats a window of fixed
// size, and the player may tile it or make it full screen all the same. The
// test asks sway through its IPC socket, as the player's key bindings and
// clicks would, and reads from sway the size that each window's surface has.
#include "desktop_session.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPointer>
#include <QResizeEvent>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using fartolet::testing::BothWindows;
using fartolet::testing::kPatience;
using fartolet::testing::SizesTaken;
using fartolet::testing::StatesGiven;

namespace {

// CTest's word for a suite that passed with a row it could not run: such a
// run shows as not run in the summary, not as passed.
constexpr int kSkipped = 77;
bool gRowNotRun = false;

// What sway knows of a window: its container's id, where its surface lies
// on sway's layout and the size the program committed, and whether it has
// the focus.
struct SwayView {
    int id = 0;
    QPoint origin;
    QSize surface;
    bool floating = false;
    bool focused = false;
};

QJsonObject swayTree() {
    QProcess sway;
    sway.start(QStringLiteral("swaymsg"), {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree")});
    if (!sway.waitForFinished(kPatience))
        return {};
    return QJsonDocument::fromJson(sway.readAllStandardOutput()).object();
}

std::optional<SwayView> findView(const QJsonObject &node, const QString &title) {
    if (node.value(QLatin1String("name")).toString() == title && node.contains(QLatin1String("app_id"))) {
        const auto number = [&node](const char *object, const char *key) {
            return node.value(QLatin1String(object)).toObject().value(QLatin1String(key)).toInt();
        };
        return SwayView{node.value(QLatin1String("id")).toInt(),
                        QPoint(number("rect", "x") + number("window_rect", "x"),
                               number("rect", "y") + number("window_rect", "y")),
                        QSize(number("geometry", "width"), number("geometry", "height")),
                        node.value(QLatin1String("type")).toString() == QLatin1String("floating_con"),
                        node.value(QLatin1String("focused")).toBool()};
    }
    for (const char *children : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray())
            if (auto view = findView(child.toObject(), title))
                return view;
    return std::nullopt;
}

// A process's windows in sway's tree.
QList<QJsonObject> windowsOf(const QJsonObject &node, qint64 pid) {
    QList<QJsonObject> windows;
    if (node.contains(QLatin1String("app_id")) && node.value(QLatin1String("pid")).toInteger() == pid)
        windows.append(node);
    for (const char *children : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray())
            windows += windowsOf(child.toObject(), pid);
    return windows;
}

bool hasWindow(const QJsonObject &node, qint64 pid) { return !windowsOf(node, pid).isEmpty(); }

// The title of the process's window that has the focus, and how many
// windows it has with that title; empty where none has the focus.
QString focusedTitle(qint64 pid, int *alike = nullptr) {
    const QList<QJsonObject> windows = windowsOf(swayTree(), pid);
    for (const QJsonObject &window : windows) {
        if (!window.value(QLatin1String("focused")).toBool())
            continue;
        const QString title = window.value(QLatin1String("name")).toString();
        if (alike)
            *alike = int(std::count_if(windows.begin(), windows.end(), [&title](const QJsonObject &other) {
                return other.value(QLatin1String("name")).toString() == title;
            }));
        return title;
    }
    return {};
}

std::optional<SwayView> view(const QWidget *window) { return findView(swayTree(), window->windowTitle()); }

char *toString(const std::optional<SwayView> &view) {
    if (!view)
        return qstrdup("not in sway's tree");
    return qstrdup(qPrintable(QStringLiteral("container %1, surface %2×%3, %4")
                                  .arg(view->id)
                                  .arg(view->surface.width())
                                  .arg(view->surface.height())
                                  .arg(view->floating ? QStringLiteral("floating") : QStringLiteral("tiled"))));
}

QJsonArray swayList(const char *kind) {
    QProcess sway;
    sway.start(QStringLiteral("swaymsg"), {QStringLiteral("-r"), QStringLiteral("-t"), QString::fromLatin1(kind)});
    if (!sway.waitForFinished(kPatience))
        return {};
    return QJsonDocument::fromJson(sway.readAllStandardOutput()).array();
}

// The devices of sway's seat, as its IPC names them.
constexpr int kPointer = 1;
constexpr int kKeyboard = 2;

bool seatHas(int device) {
    bool has = false;
    for (const QJsonValue seat : swayList("get_seats"))
        has = has || (seat.toObject().value(QLatin1String("capabilities")).toInt() & device);
    return has;
}

// Whether sway's pointer can reach a window: sway has a pointer (a headless
// sway has none), and it draws its output (where its X11 backend finds no
// way to allocate buffers, as sway 1.10's on Xvfb, the output stays
// unpowered, and no pointer ever enters a window).
bool pointerReachesWindows() {
    if (!seatHas(kPointer))
        return false;
    for (const QJsonValue output : swayList("get_outputs")) {
        const QJsonObject o = output.toObject();
        const QJsonValue power = o.contains(QLatin1String("power")) ? o.value(QLatin1String("power"))
                                                                    : o.value(QLatin1String("dpms"));
        if (power.toBool())
            return true;
    }
    return false;
}

// A command to sway; its answer is not kept.
bool swaymsg(const QStringList &words) {
    QProcess sway;
    sway.start(QStringLiteral("swaymsg"), words);
    return sway.waitForFinished(kPatience) && sway.exitStatus() == QProcess::NormalExit && sway.exitCode() == 0;
}

bool tell(const QWidget *window, const QString &command) {
    const std::optional<SwayView> shown = view(window);
    return shown && swaymsg({QStringLiteral("[con_id=%1] %2").arg(shown->id).arg(command)});
}

// Where a point of one of the main window's widgets, or of a menu that it
// opened, lies on sway's layout: from where sway shows the window's surface,
// past the caption bar that Qt may draw on it.
std::optional<QPoint> onLayout(const QWidget *main, QPoint pointOnScreen) {
    const std::optional<SwayView> shown = view(main);
    if (!shown)
        return std::nullopt;
    const QMargins frame = main->windowHandle()->frameMargins();
    return shown->origin + QPoint(frame.left(), frame.top()) + (pointOnScreen - main->geometry().topLeft());
}

// A click with sway's own pointer, as the player's. The button is held
// until `done` holds, as a hand holds it while a menu opens: a menu takes its
// grab while the button is down, or sway refuses it.
bool click(std::optional<QPoint> at, const std::function<bool()> &done) {
    if (!at)
        return false;
    const auto seat = [](const QStringList &words) {
        return swaymsg(QStringList{QStringLiteral("seat"), QStringLiteral("seat0"), QStringLiteral("cursor")} + words);
    };
    if (!seat({QStringLiteral("set"), QString::number(at->x()), QString::number(at->y())}) ||
        !seat({QStringLiteral("press"), QStringLiteral("button1")}))
        return false;
    const bool held = QTest::qWaitFor(done, kPatience);
    return seat({QStringLiteral("release"), QStringLiteral("button1")}) && held;
}

// Keys pressed and let go on sway's seat, one after the other, as the
// player types them: sway's IPC sends no keys, so they go through a
// virtual keyboard of their own (wtype's). The seat's own keyboard stays,
// and with it the focus of the program's windows.
bool type(const QStringList &keys) {
    QStringList words;
    for (const QString &key : keys)
        words << QStringLiteral("-s") << QStringLiteral("300") << QStringLiteral("-k") << key;
    QProcess wtype;
    wtype.start(QStringLiteral("wtype"), words);
    if (!wtype.waitForFinished(kPatience)) {
        wtype.kill();
        wtype.waitForFinished();
        return false;
    }
    return wtype.exitStatus() == QProcess::NormalExit && wtype.exitCode() == 0;
}

// The game itself, run as the player runs it, in a folder of its own; it is
// ended with the test, however that ends.
class Game {
public:
    Game() {
        game_.setWorkingDirectory(folder_.path());
        game_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        game_.start(QStringLiteral(FARTOLET_BINARY), {});
    }
    ~Game() {
        if (game_.state() != QProcess::NotRunning) {
            game_.kill();
            game_.waitForFinished();
        }
    }
    QProcess &process() { return game_; }
    qint64 pid() const { return game_.processId(); }

private:
    QTemporaryDir folder_;
    QProcess game_;
};

} // namespace

class SwayTest : public QObject {
    Q_OBJECT

private slots:
    // sway floats both windows, each with the surface of its own size.
    void floatsBothWindowsAtTheirSize() {
        BothWindows both;
        QVERIFY(both.open());
        for (QWidget *w : both.windows()) {
            QTRY_VERIFY2_WITH_TIMEOUT(view(w) && view(w)->surface == w->size(), toString(view(w)), kPatience);
            QVERIFY(view(w)->floating);
        }
        both.about->close();
    }

    // About, asked for again with the player's clicks on the menu while the
    // main window has the focus, comes to the front with the focus: sway
    // grants an activation in the name of the focused window's last click,
    // and is told here to give the focus for it (focus_on_window_activation).
    void aboutAskedForAgainComesForward() {
        if (!pointerReachesWindows()) {
            gRowNotRun = true;
            QSKIP("sway has no pointer here, or draws no output for it to reach a window");
        }
        BothWindows both;
        QVERIFY(both.open());
        QTRY_VERIFY_WITH_TIMEOUT(view(&both.main) && view(both.about) && view(both.about)->focused, kPatience);
        QVERIFY(tell(&both.main, QStringLiteral("focus")));
        QTRY_VERIFY_WITH_TIMEOUT(both.main.isActiveWindow(), kPatience);
        // sway puts a new floating window's caption bar on a turn of its own.
        const auto placed = [&both] {
            const std::optional<SwayView> before = view(&both.main);
            QTest::qWait(200);
            const std::optional<SwayView> after = view(&both.main);
            return before && after && before->origin == after->origin && after->focused;
        };
        QTRY_VERIFY_WITH_TIMEOUT(placed(), kPatience);
        QMenuBar *bar = both.main.menuBar();
        auto *help = both.main.findChild<QMenu *>(QStringLiteral("MHelp"));
        QVERIFY(click(onLayout(&both.main, bar->mapToGlobal(bar->actionGeometry(help->menuAction()).center())),
                      [help] { return help->isVisible() && help->windowHandle()->isExposed(); }));
        QVERIFY(help->windowHandle()->isExposed());
        const QRect item = help->actionGeometry(both.main.findChild<QAction *>(QStringLiteral("MAbout")));
        QVERIFY(click(onLayout(&both.main, help->mapToGlobal(item.center())), [] { return true; }));
        QTRY_VERIFY_WITH_TIMEOUT(!help->isVisible(), kPatience);
        QTRY_VERIFY_WITH_TIMEOUT(both.about->isActiveWindow(), kPatience);
        QTRY_VERIFY2_WITH_TIMEOUT(view(both.about) && view(both.about)->focused, toString(view(both.about)), kPatience);
        QCOMPARE(both.main.aboutWindow(), both.about);
        both.about->close();
    }

    // The same with the player's keys, in the game itself: F10 opens the
    // first menu, Right goes to «Помощь», Down and Down to «О программе»,
    // and Return chooses it. The menu gives the focus back to the main
    // window's button as it goes, and Qt asks sway to activate the main
    // window for that; sway grants each activation, so the program's own
    // must be the last, or the focus goes back to the main window. (sway
    // gives About the focus for it, but raises no floating window.)
    void aboutAskedForAgainByTheKeysComesForward() {
        if (!seatHas(kKeyboard)) {
            gRowNotRun = true;
            QSKIP("sway has no keyboard here");
        }
        // Out of the way, so that a menu opens on no item.
        if (seatHas(kPointer))
            QVERIFY(swaymsg({QStringLiteral("seat"), QStringLiteral("seat0"), QStringLiteral("cursor"),
                             QStringLiteral("set"), QStringLiteral("0"), QStringLiteral("0")}));
        const QString main = QStringLiteral("ФАРТОЛЁТ %1").arg(QStringLiteral(FARTOLET_VERSION));
        const QString about = QStringLiteral("О программе");
        const QStringList keys = {QStringLiteral("F10"), QStringLiteral("Right"), QStringLiteral("Down"),
                                  QStringLiteral("Down"), QStringLiteral("Return")};
        Game game;
        QVERIFY(game.process().waitForStarted(kPatience));
        QTRY_COMPARE_WITH_TIMEOUT(focusedTitle(game.pid()), main, kPatience);
        QVERIFY(type(keys));
        QTRY_COMPARE_WITH_TIMEOUT(focusedTitle(game.pid()), about, kPatience);
        QVERIFY(swaymsg({QStringLiteral("[pid=%1 title=\"^ФАРТОЛЁТ\"] focus").arg(game.pid())}));
        QTRY_COMPARE_WITH_TIMEOUT(focusedTitle(game.pid()), main, kPatience);
        QVERIFY(type(keys));
        QTRY_COMPARE_WITH_TIMEOUT(focusedTitle(game.pid()), about, kPatience);
        // Qt's activations of the main window, had they gone out after the
        // program's, would take the focus back a moment later; there is
        // nothing to wait for where they do not.
        QTest::qWait(500);
        int alike = 0;
        QCOMPARE(focusedTitle(game.pid(), &alike), about);
        QCOMPARE(alike, 1);
        QCOMPARE(game.process().state(), QProcess::Running);
    }

    void keepTheirSizeWhateverSwayDoes_data() {
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("tiled") << QStringList{QStringLiteral("floating disable")};
        QTest::newRow("tiled, then floating again")
            << QStringList{QStringLiteral("floating disable"), QStringLiteral("floating enable")};
        QTest::newRow("full screen") << QStringList{QStringLiteral("fullscreen enable")};
        QTest::newRow("full screen, then not")
            << QStringList{QStringLiteral("fullscreen enable"), QStringLiteral("fullscreen disable")};
    }

    // Whatever layout sway puts a window in, it commits its surface at its
    // own size and its widgets are never given another, so no frame of
    // another size is drawn; sway centres it in a tile. The game plays on.
    void keepTheirSizeWhateverSwayDoes() {
        QFETCH(QStringList, commands);
        BothWindows both;
        QVERIFY(both.open());
        for (QWidget *w : both.windows()) {
            const QSize size = w->size();
            QTRY_VERIFY_WITH_TIMEOUT(view(w).has_value(), kPatience);
            SizesTaken taken(w);
            for (const QString &command : commands) {
                StatesGiven states(w);
                QVERIFY2(tell(w, command), qPrintable(command));
                // A full screen that sway gives, the program undoes before
                // anything else comes; a tile has no state to wait for.
                if (command == QLatin1String("fullscreen enable"))
                    QTRY_VERIFY2_WITH_TIMEOUT(states.given(Qt::WindowFullScreen), qPrintable(w->objectName()), kPatience);
                else
                    QTest::qWait(300);
                QTRY_VERIFY_WITH_TIMEOUT(
                    !(w->windowHandle()->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)), kPatience);
            }
            QTest::qWait(300);
            QTRY_VERIFY2_WITH_TIMEOUT(view(w) && view(w)->surface == size, toString(view(w)), kPatience);
            QCOMPARE(w->size(), size);
            QVERIFY(!(w->windowHandle()->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)));
            for (const QSize given : taken.sizes)
                QCOMPARE(given, size);
            // Back to floating, for the next window and the next row.
            tell(w, QStringLiteral("floating enable"));
        }
        QVERIFY(both.playOneGame());
        both.about->close();
    }

    // The game itself ends once sway closes its last window, as the player's
    // key binding or the caption's button asks, round after round: Qt's
    // Wayland plugin, taking its connection down on the way out, has been
    // seen to wait for ever for its own reading thread here. Each round
    // waits for the game's end far longer than ending ever takes, so that
    // only a game that never ends fails it.
    void theGameEndsWhenSwayClosesItsWindow() {
        for (int round = 1; round <= 10; ++round) {
            QTemporaryDir folder;
            QProcess game;
            game.setWorkingDirectory(folder.path());
            game.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            game.start(QStringLiteral(FARTOLET_BINARY), {});
            QVERIFY(game.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(hasWindow(swayTree(), game.processId()), kPatience);
            QVERIFY(swaymsg({QStringLiteral("[pid=%1] kill").arg(game.processId())}));
            const bool ended = game.waitForFinished(kPatience);
            if (!ended) {
                game.kill();
                game.waitForFinished();
            }
            QVERIFY2(ended, qPrintable(QStringLiteral("round %1: the game did not end").arg(round)));
            QCOMPARE(game.exitStatus(), QProcess::NormalExit);
            QCOMPARE(game.exitCode(), 0);
        }
    }
};

namespace {

// sway refuses to run as root. Run by root, as CI does, the test gives sway
// an ordinary user's rights (nobody's), and its runtime folder to go with
// them; root can still reach sway's sockets in that folder. The change of
// user would clear the signal that ends a server with the suite
// (StartServer); setpriv sets it again, so that sway ends with a suite that
// crashes too.
std::vector<std::string> swayCommand(const std::string &config) {
    std::vector<std::string> command;
    if (::geteuid() == 0)
        command = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--pdeathsig=keep", "--"};
    for (const char *word : {"sway", "--config"})
        command.emplace_back(word);
    command.push_back(config);
    return command;
}

std::optional<std::string> socketIn(const std::filesystem::path &folder, const std::string &prefix,
                                    const std::string &suffix) {
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 && entry.is_socket())
            return entry.path().string();
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv) {
    // sway runs in a window of an X server of the suite's own, which gives
    // it a pointer and a keyboard for the player's clicks (a headless sway
    // has none, and tells its clients so). sway 1.7 keeps a keyboard's keymap
    // in POSIX shared memory: where /dev/shm is no folder open to every user
    // (a bare chroot), such a sway dies at once, and it runs headless, with
    // no input device, instead.
    struct stat shm = {};
    const bool sharedMemory = ::stat("/dev/shm", &shm) == 0 && (shm.st_mode & 01777) == 01777;
    std::string x11;
    const pid_t xvfb = sharedMemory ? fartolet::testing::StartXvfb(x11) : -1;
    char runtime[] = "/tmp/fartolet-sway-XXXXXX";
    if ((sharedMemory && x11.empty()) || ::mkdtemp(runtime) == nullptr) {
        std::fprintf(stderr, "Xvfb did not start\n");
        fartolet::testing::StopServer(xvfb);
        return 1;
    }
    const std::filesystem::path folder(runtime);
    const std::string config = (folder / "config").string();
    // An activation takes the focus, as on GNOME and KDE (sway's own default
    // marks the window urgent), and sway starts no X server of its own.
    std::ofstream(config) << "output " << (sharedMemory ? "X11-1" : "HEADLESS-1")
                          << " resolution 1024x768\nfocus_on_window_activation focus\nxwayland disable\n";
    if (::geteuid() == 0 && (::chown(runtime, 65534, 65534) != 0 || ::chown(config.c_str(), 65534, 65534) != 0))
        return 1;
    ::setenv("XDG_RUNTIME_DIR", runtime, 1);
    if (sharedMemory) {
        ::setenv("DISPLAY", x11.c_str(), 1);
        ::setenv("WLR_BACKENDS", "x11", 1);
    } else {
        ::setenv("WLR_BACKENDS", "headless", 1);
        ::setenv("WLR_LIBINPUT_NO_DEVICES", "1", 1);
    }
    ::setenv("WLR_RENDERER", "pixman", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SWAYSOCK");

    const pid_t sway = fartolet::testing::StartServer(swayCommand(config));
    std::optional<std::string> display;
    std::optional<std::string> ipc;
    const bool up = fartolet::testing::WaitUntil([&] {
        display = socketIn(folder, "wayland-", "");
        ipc = socketIn(folder, "sway-ipc.", ".sock");
        return display && ipc && fartolet::testing::WaylandAnswers(std::filesystem::path(*display).filename().c_str());
    });

    if (up) {
        ::setenv("WAYLAND_DISPLAY", std::filesystem::path(*display).filename().c_str(), 1);
        ::setenv("SWAYSOCK", ipc->c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "wayland", 1);
    }
    const int result = fartolet::testing::RunOnServer<SwayTest>(argc, argv, "sway", up, sway, folder);
    fartolet::testing::StopServer(xvfb);
    if (result == 0 && gRowNotRun) {
        std::fprintf(stderr, "sway_tests: every row run passed, but a row of About's coming forward was not run (SKIP above)\n");
        return kSkipped;
    }
    return result;
}

#include "sway_test.moc"
