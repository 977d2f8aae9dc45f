// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The game on GNOME as its players have it: GNOME Shell, or mutter alone
// (FARTOLET_TEST_COMPOSITOR=mutter), started by this test in a window of an
// X server of its own (see nested_desktop.h) with its X server (XWayland),
// and the platform chosen as the program's main chooses it.
#include "nested_desktop.h"

#include "ui/accessibility.h"
#include "ui/platform.h"
#include "ui/style.h"

#include <QDBusInterface>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using fartolet::testing::BothWindows;
using fartolet::testing::kPatience;
using fartolet::testing::NestedDesktop;
using fartolet::testing::SizesTaken;

namespace {

std::unique_ptr<NestedDesktop> gDesktop; // the X server that GNOME runs in

// GNOME Shell wants a system bus, which a test machine may not have, and
// asks it after the login manager: the compositor is given a system bus of
// its own, which has none and starts no service (PackageKit and polkit
// among them) for it, so that GNOME Shell goes on without them. Its
// settings are its own too, in a file: no notification banner (GNOME Shell
// 48 tells that the screen cannot be locked without GDM) covers the windows,
// and mutter never dims them as not responding while the suite waits for a
// picture of the screen (it answers mutter's pings on X11 between its steps
// only; mutter 48 dims such a window, and its green is then not found).
// Arguments: the compositor, its Wayland socket, its log, its home and the
// folder of its system bus.
constexpr const char *kStartGnome = R"(
cat >"$5/bus.conf" <<END
<busconfig>
  <type>system</type>
  <listen>unix:path=$5/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
END
mkdir -p "$4/.config/glib-2.0/settings"
printf '[org/gnome/desktop/notifications]\nshow-banners=false\n[org/gnome/mutter]\ncheck-alive-timeout=uint32 0\n' \
    >"$4/.config/glib-2.0/settings/keyfile"
dbus-daemon --config-file="$5/bus.conf" --nofork --nopidfile & system=$!
tries=0
while [ ! -S "$5/system_bus_socket" ] && [ $tries -lt 100 ]; do sleep 0.1; tries=$((tries + 1)); done
DBUS_SYSTEM_BUS_ADDRESS=unix:path=$5/system_bus_socket HOME=$4 GSETTINGS_BACKEND=keyfile MUTTER_DEBUG_DUMMY_MODE_SPECS=1024x768 \
    XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland "$1" --nested --wayland --wayland-display "$2" 2>"$3" &
compositor=$!
trap 'kill $compositor $system 2>/dev/null; wait $compositor; exit 0' TERM
wait $compositor
kill $system 2>/dev/null
)";// The X server that the compositor started, as a GNOME session announces
// it to the programs it starts: its display and the file of its key, once
// the compositor has said which it is.
bool TakeXServer(const std::filesystem::path &runtime, const std::filesystem::path &log) {
    static const QRegularExpression said(QStringLiteral("Using public X11 display (:\\d+)"));
    QString display;
    fartolet::testing::WaitUntil([&] {
        QFile file(QString::fromStdString(log.string()));
        if (file.open(QIODevice::ReadOnly))
            display = said.match(QString::fromUtf8(file.readAll())).captured(1);
        return !display.isEmpty();
    });
    std::string key;
    for (const auto &entry : std::filesystem::directory_iterator(runtime))
        if (entry.path().filename().string().starts_with(".mutter-Xwaylandauth."))
            key = entry.path().string();
    if (display.isEmpty() || key.empty())
        return false;
    ::setenv("DISPLAY", display.toLocal8Bit().constData(), 1);
    ::setenv("XAUTHORITY", key.c_str(), 1);
    return true;
}

// GNOME Shell starts in its overview, where a click on a window only
// leaves the overview: the overview is left with Escape, as a player
// leaves it, once it has come. mutter alone has none.
bool LeaveOverview() {
    QDBusInterface shell(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                         QStringLiteral("org.gnome.Shell"));
    if (!shell.isValid())
        return true;
    const auto inOverview = [&shell] { return shell.property("OverviewActive").toBool(); };
    // Where it never comes, the windows are in view already.
    static_cast<void>(QTest::qWaitFor(inOverview, 5000));
    for (int tries = 0; tries < 10 && inOverview(); ++tries)
        if (gDesktop->xdotool({QStringLiteral("key"), QStringLiteral("Escape")}))
            static_cast<void>(QTest::qWaitFor([&] { return !inOverview(); }, 1000));
    return !inOverview();
}

// What the window manager offers for a window, as its caption bar and
// window menu show it (_NET_WM_ALLOWED_ACTIONS).
QString AllowedActions(const QWidget *w) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(w->winId()), QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
    xprop.waitForFinished(kPatience);
    return QString::fromUtf8(xprop.readAllStandardOutput());
}

// Everything about a window that a player would see change when it is made
// larger or made afresh: each size its widgets were given, each state, and
// each time it was hidden.
class WindowWatch final : public QObject {
public:
    explicit WindowWatch(QWidget *window) : window_(window), sizes_(window) {
        window->installEventFilter(this);
        connect(window->windowHandle(), &QWindow::windowStateChanged, this,
                [this](Qt::WindowState state) { states.append(state); });
    }
    ~WindowWatch() override {
        if (window_)
            window_->removeEventFilter(this);
    }
    const QList<QSize> &sizes() const { return sizes_.sizes; }
    QList<Qt::WindowState> states;
    int hidden = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Hide)
            ++hidden;
        return false;
    }

private:
    QPointer<QWidget> window_;
    SizesTaken sizes_;
};

} // namespace

class GnomeTest : public QObject {
    Q_OBJECT

private slots:
    // As the program runs: its menus, whose arrows rest on a disabled item
    // too, and what screen readers are told.
    void initTestCase() {
        fartolet::ui::InstallAccessibility();
        fartolet::ui::InstallStyle();
        QVERIFY(gDesktop->pointerIn());
        QVERIFY(LeaveOverview());
    }

    // The windows are on the X server, whose window manager draws their
    // caption bars, and not on Wayland, where Qt would draw them.
    void windowsAreOnTheDesktopsXServer() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    // The caption bar and the window menu offer no maximise for either
    // window, and no minimise for About (mutter takes the Motif hints'
    // word for it); the main window keeps its minimise.
    void offerNoButtonsBeyondTheirOwn() {
        BothWindows both;
        QVERIFY(both.open());
        for (const QWidget *w : both.windows()) {
            QTRY_VERIFY_WITH_TIMEOUT(AllowedActions(w).contains(QLatin1String("_NET_WM_ACTION_CLOSE")), kPatience);
            QVERIFY2(!AllowedActions(w).contains(QLatin1String("MAXIMIZE")), qPrintable(AllowedActions(w)));
        }
        QVERIFY(AllowedActions(&both.main).contains(QLatin1String("_NET_WM_ACTION_MINIMIZE")));
        const QString aboutActions = AllowedActions(both.about);
        QVERIFY2(!aboutActions.contains(QLatin1String("MINIMIZE")), qPrintable(aboutActions));
        both.about->close();
    }

    void stayAsTheyAre_data() {
        QTest::addColumn<QString>("keys");
        // Where on the caption bar a click goes, in the frame's pixels from
        // its right edge, and how many clicks.
        QTest::addColumn<int>("fromRight");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<bool>("mainToo");
        QTest::newRow("a double-click on the caption bar") << QString() << -1 << 2 << true;
        // Qt's own caption bar on Wayland has its buttons there, whatever
        // the window asks: close, maximise and minimise from the right.
        QTest::newRow("a click where Qt's caption bar has maximise") << QString() << 43 << 1 << true;
        QTest::newRow("a click where Qt's caption bar has minimise") << QString() << 66 << 1 << false;
        // GNOME Shell 48's caption bar draws minimise on About too, whatever
        // the window asks, and mutter refuses it.
        QTest::newRow("a click on GNOME Shell 48's minimise") << QString() << 52 << 1 << false;
        QTest::newRow("maximised, as Super+Up asks") << QStringLiteral("super+Up") << 0 << 0 << true;
        QTest::newRow("maximised, as Alt+F10 asks") << QStringLiteral("alt+F10") << 0 << 0 << true;
        QTest::newRow("minimised, as Super+H asks") << QStringLiteral("super+h") << 0 << 0 << false;
    }

    // What a player does to make a window larger, or About smaller, leaves
    // each window as it was throughout: never another size nor another
    // state, never hidden and made afresh, and in its place. Nothing tells
    // when GNOME has refused the gesture, so the windows are watched for a
    // while after it. The main window may be minimised: only About is
    // tried where that is the gesture, and the main window brought back
    // where a click meant for another button minimised it.
    void stayAsTheyAre() {
        QFETCH(QString, keys);
        QFETCH(int, fromRight);
        QFETCH(int, clicks);
        QFETCH(bool, mainToo);
        BothWindows both;
        QVERIFY(both.open());
        // About first: the main window may end minimised and brought back.
        for (const bool aboutsTurn : {true, false}) {
            if (!aboutsTurn && !mainToo)
                continue;
            QVERIFY(gDesktop->pointerIn());
            if (aboutsTurn)
                QVERIFY(gDesktop->askForAboutAgain(both.main));
            else
                QVERIFY(gDesktop->focusMain(both.main));
            // The About that is open now: one closed meanwhile is made
            // afresh by the menu.
            both.about = both.main.aboutWindow();
            QWidget *const w = aboutsTurn ? static_cast<QWidget *>(both.about) : &both.main;
            QVERIFY(w != nullptr);
            QTRY_VERIFY_WITH_TIMEOUT(w->isActiveWindow(), kPatience);
            std::optional<QPoint> corner;
            QTRY_VERIFY_WITH_TIMEOUT((corner = gDesktop->settledCorner()).has_value(), kPatience);
            const QSize size = w->size();
            const QPoint place = w->geometry().topLeft();
            const WId id = w->winId();
            WindowWatch watch(w);
            if (keys.isEmpty()) {
                // On the caption bar (the left third, clear of any button,
                // unless told), on the X server's screen: the same way from
                // the main window's green as Qt has it on its own screen.
                const QRect frame = w->frameGeometry();
                const int x = fromRight < 0 ? frame.left() + frame.width() / 3 : frame.right() - fromRight;
                const QPoint caption(x, (frame.top() + w->geometry().top()) / 2);
                const QPoint at = *corner + caption - both.main.centralWidget()->mapToGlobal(QPoint(0, 0));
                QVERIFY(gDesktop->xdotool(
                    {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));
                QVERIFY(gDesktop->xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks),
                                           QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")}));
            } else {
                QVERIFY(gDesktop->xdotool({QStringLiteral("key"), keys}));
            }
            QTest::qWait(1000);
            // Where GNOME Shell 48 has its minimise button on the main
            // window, Qt's caption bar has its maximise: the main window,
            // which may be minimised, is, and is then brought back.
            const bool minimised = w == &both.main && watch.states.contains(Qt::WindowMinimized);
            QVERIFY2(watch.hidden == 0 || minimised, qPrintable(w->objectName()));
            QCOMPARE(w->winId(), id);
            for (const Qt::WindowState state : watch.states)
                QVERIFY2(state == Qt::WindowNoState || (minimised && state == Qt::WindowMinimized),
                         qPrintable(w->objectName()));
            for (const QSize given : watch.sizes())
                QCOMPARE(given, size);
            if (minimised) {
                w->showNormal();
                QTRY_VERIFY_WITH_TIMEOUT(!w->isMinimized() && w->isVisible(), kPatience);
            }
            QCOMPARE(w->geometry().topLeft(), place);
            QVERIFY(w->isVisible() && !w->isMinimized());
        }
        QVERIFY(both.playOneGame());
        both.about->close();
    }

    // About, asked for again with the player's clicks on the menu while the
    // main window has the focus, comes to the front with the focus.
    void aboutAskedForAgainComesForward() {
        QVERIFY(gDesktop->pointerIn());
        gDesktop->checkAboutComesForward();
    }

    // And so it does when asked for with the keys.
    void aboutAskedForAgainWithTheKeysComesForward() {
        QVERIFY(gDesktop->pointerIn());
        gDesktop->checkAboutComesForward(NestedDesktop::Asks::ByKeys);
    }
};

int main(int argc, char **argv) {
    if (int picture = 0; NestedDesktop::TakesPicture(argc, argv, picture))
        return picture;
    const char *chosen = std::getenv("FARTOLET_TEST_COMPOSITOR");
    const std::string compositor = chosen && *chosen ? chosen : "gnome-shell";
    const fartolet::testing::NestedSession session(compositor);
    if (!session.started()) {
        std::fprintf(stderr, "Xvfb or the session bus did not start\n");
        return 1;
    }
    gDesktop = std::make_unique<NestedDesktop>(session.display());
    constexpr const char *kSocket = "fartolet-gnome";
    const std::filesystem::path log = session.runtime() / "compositor.log";
    const std::filesystem::path home = session.runtime() / "home";
    std::filesystem::create_directory(home);
    const pid_t pid = fartolet::testing::StartServer(
        {"sh", "-c", kStartGnome, "gnome", compositor, kSocket, log.string(), home.string(),
         session.runtime().string()});
    const bool started = session.takeSocket(kSocket) && TakeXServer(session.runtime(), log);
    if (!started) {
        // What the compositor said, for the failure's log.
        QFile said(QString::fromStdString(log.string()));
        if (said.open(QIODevice::ReadOnly))
            std::fprintf(stderr, "%s", said.readAll().constData());
    }
    // As the session would start the program: the platform is the
    // program's to choose.
    ::unsetenv("QT_QPA_PLATFORM");
    fartolet::ui::ChoosePlatform();
    return fartolet::testing::RunOnServer<GnomeTest>(argc, argv, compositor.c_str(), started, pid, session.runtime());
}

#include "gnome_test.moc"
