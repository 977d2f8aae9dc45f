// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The two windows on sway, the tiling compositor, started by this test for
// itself without a screen: sway floats a window of fixed size, and the player
// may tile it or make it full screen all the same. The test asks sway
// through its IPC socket, as the player's key bindings would, and reads from
// sway the size that each window's surface has.
#include "desktop_session.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

using fartolet::testing::BothWindows;

namespace {

// What sway knows of a window: its container's id, and the size of the
// surface that the program committed.
struct SwayView {
    int id = 0;
    QSize surface;
    bool floating = false;
};

QJsonObject swayTree() {
    QProcess sway;
    sway.start(QStringLiteral("swaymsg"), {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree")});
    if (!sway.waitForFinished(5000))
        return {};
    return QJsonDocument::fromJson(sway.readAllStandardOutput()).object();
}

std::optional<SwayView> findView(const QJsonObject &node, const QString &title) {
    if (node.value(QLatin1String("name")).toString() == title && node.contains(QLatin1String("app_id"))) {
        const QJsonObject geometry = node.value(QLatin1String("geometry")).toObject();
        return SwayView{node.value(QLatin1String("id")).toInt(),
                        QSize(geometry.value(QLatin1String("width")).toInt(),
                              geometry.value(QLatin1String("height")).toInt()),
                        node.value(QLatin1String("type")).toString() == QLatin1String("floating_con")};
    }
    for (const char *children : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray())
            if (auto view = findView(child.toObject(), title))
                return view;
    return std::nullopt;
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

bool tell(const QWidget *window, const QString &command) {
    const std::optional<SwayView> shown = view(window);
    if (!shown)
        return false;
    return QProcess::execute(QStringLiteral("swaymsg"),
                             {QStringLiteral("[con_id=%1] %2").arg(shown->id).arg(command)}) == 0;
}

// Every size that a window's widgets were given: a frame of any other size
// than the window's own would have been drawn at one of them.
class SizesTaken final : public QObject {
public:
    explicit SizesTaken(QWidget *window) : window_(window) { window->installEventFilter(this); }
    ~SizesTaken() override {
        if (window_)
            window_->removeEventFilter(this);
    }
    QList<QSize> sizes;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Resize) {
            sizes.append(static_cast<QResizeEvent *>(event)->size());
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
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
            QTRY_VERIFY2(view(w) && view(w)->surface == w->size(), toString(view(w)));
            QVERIFY(view(w)->floating);
        }
        both.about->close();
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
            QTRY_VERIFY(view(w).has_value());
            SizesTaken taken(w);
            for (const QString &command : commands) {
                QVERIFY2(tell(w, command), qPrintable(command));
                QTest::qWait(300);
            }
            QTest::qWait(300);
            QTRY_VERIFY2(view(w) && view(w)->surface == size, toString(view(w)));
            QCOMPARE(w->size(), size);
            QVERIFY(!(w->windowHandle()->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)));
            for (const QSize given : taken.sizes)
                QCOMPARE(given, size);
            // Back to floating, for the next window and the next row.
            tell(w, QStringLiteral("floating enable"));
        }
        QTest::mouseClick(both.main.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        QTest::mouseClick(both.main.findChild<QPushButton *>(QStringLiteral("Command9")), Qt::LeftButton);
        QCOMPARE(both.main.state().TextBox2, std::string(" 1"));
        both.about->close();
    }
};

namespace {

// sway refuses to run as root. Run by root, as CI does, the test gives sway
// an ordinary user's rights (nobody's), and its runtime folder to go with
// them; root can still reach sway's sockets in that folder. A change of
// user clears the signal that ends a server with the suite (StartServer):
// a suite that crashes leaves sway behind, and StopServer ends it otherwise.
std::vector<std::string> swayCommand(const std::string &config) {
    std::vector<std::string> command;
    if (::geteuid() == 0)
        command = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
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
    char runtime[] = "/tmp/fartolet-sway-XXXXXX";
    if (::mkdtemp(runtime) == nullptr)
        return 1;
    const std::filesystem::path folder(runtime);
    const std::string config = (folder / "config").string();
    std::ofstream(config) << "output HEADLESS-1 resolution 1024x768\n";
    if (::geteuid() == 0 && (::chown(runtime, 65534, 65534) != 0 || ::chown(config.c_str(), 65534, 65534) != 0))
        return 1;
    ::setenv("XDG_RUNTIME_DIR", runtime, 1);
    ::setenv("WLR_BACKENDS", "headless", 1);
    ::setenv("WLR_LIBINPUT_NO_DEVICES", "1", 1);
    ::setenv("WLR_RENDERER", "pixman", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SWAYSOCK");
    ::unsetenv("DISPLAY");

    const pid_t sway = fartolet::testing::StartServer(swayCommand(config));
    std::optional<std::string> display;
    std::optional<std::string> ipc;
    for (int i = 0; i < 100 && !(display && ipc); ++i) {
        ::usleep(100'000);
        display = socketIn(folder, "wayland-", "");
        ipc = socketIn(folder, "sway-ipc.", ".sock");
    }

    if (display && ipc) {
        ::setenv("WAYLAND_DISPLAY", std::filesystem::path(*display).filename().c_str(), 1);
        ::setenv("SWAYSOCK", ipc->c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "wayland", 1);
    }
    return fartolet::testing::RunOnServer<SwayTest>(argc, argv, "sway", display && ipc, sway, folder);
}

#include "sway_test.moc"
