// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the desktop suites share: the servers they start for themselves, the
// run of a suite on its server, and both windows open at once.
#pragma once

#include "test_doubles.h"

#include "ui/form1.h"
#include "ui/form2.h"

#include <QAction>
#include <QApplication>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QSize>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

namespace fartolet::testing {

// Waits up to kPatience for `up`, looking again every tenth of a second:
// for the moments before a Qt application runs.
inline bool WaitUntil(const std::function<bool()> &up) {
    for (int waited = 0; waited < kPatience; waited += 100) {
        if (up())
            return true;
        ::usleep(100'000);
    }
    return up();
}

// Whether a Wayland compositor answers on the socket of that name in the
// runtime folder: a connection, and a round trip through it.
inline bool WaylandAnswers(const char *socket) {
    wl_display *display = ::wl_display_connect(socket);
    if (display == nullptr)
        return false;
    const bool answered = ::wl_display_roundtrip(display) >= 0;
    ::wl_display_disconnect(display);
    return answered;
}

// Starts a server for the suite. It is asked to end (SIGTERM) when the
// suite's process dies, however that ends; one that takes no SIGTERM, such
// as fluxbox, outlives a suite that crashed. StopServer ends it at the close.
inline pid_t StartServer(const std::vector<std::string> &command) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        std::vector<char *> argv;
        for (const std::string &word : command)
            argv.push_back(const_cast<char *>(word.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Asks the server to end, and ends it where it does not within five
// seconds (fluxbox takes no SIGTERM).
inline void StopServer(pid_t pid) {
    if (pid <= 0) // none started: kill() would take such a number for a group
        return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        ::usleep(100'000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Starts an X server without a screen, on a display that it picks free, and
// gives that display's name (":N"), or an empty one where it did not start.
// It writes the number once it takes clients. It never resets: an X server
// that resets when its last client leaves would drop a window manager that
// connects a moment after the suite's first client has come and gone.
inline pid_t StartXvfb(std::string &display) {
    display.clear();
    int numberPipe[2];
    if (::pipe(numberPipe) != 0)
        return -1;
    const pid_t xvfb = StartServer({"Xvfb", "-displayfd", std::to_string(numberPipe[1]), "-screen", "0", "1024x768x24",
                                    "-nolisten", "tcp", "-noreset"});
    ::close(numberPipe[1]);
    std::string number;
    for (char c; ::read(numberPipe[0], &c, 1) == 1 && c != '\n';)
        number += c;
    ::close(numberPipe[0]);
    if (!number.empty())
        display = ":" + number;
    return xvfb;
}

// Starts a session bus of the suite's own and gives its address, or an
// empty one where it did not start.
inline pid_t StartSessionBus(std::string &address) {
    address.clear();
    int busPipe[2];
    if (::pipe(busPipe) != 0)
        return -1;
    const pid_t bus = StartServer({"dbus-daemon", "--session", "--nofork", "--nosyslog",
                                   "--print-address=" + std::to_string(busPipe[1])});
    ::close(busPipe[1]);
    for (char c; ::read(busPipe[0], &c, 1) == 1 && c != '\n';)
        address += c;
    ::close(busPipe[0]);
    return bus;
}

// Runs the suite's tests on a server that is up, then ends the server and
// removes the runtime folder it was given. A server that is not up fails the
// run at once, with one line and no test.
template <typename Suite>
int RunOnServer(int argc, char **argv, const char *server, bool started, pid_t pid,
                const std::filesystem::path &runtime) {
    int result = 1;
    if (started) {
        QApplication app(argc, argv);
        Suite suite;
        result = QTest::qExec(&suite, argc, argv);
    } else {
        std::fprintf(stderr, "%s did not answer within %d s: no test was run\n", server, kPatience / 1000);
    }
    StopServer(pid);
    std::filesystem::remove_all(runtime);
    return result;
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

// Every state that the desktop gave a window (its native window's, as each
// configure set it), as against those the program asked for: a row that
// sees a large state undone sees first that the desktop gave it.
class StatesGiven final : public QObject {
public:
    explicit StatesGiven(QWidget *window) : window_(window->windowHandle()) { window_->installEventFilter(this); }
    ~StatesGiven() override {
        if (window_)
            window_->removeEventFilter(this);
    }
    QList<Qt::WindowStates> states;
    bool given(Qt::WindowState state) const {
        return std::any_of(states.begin(), states.end(), [state](Qt::WindowStates s) { return s.testFlag(state); });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::WindowStateChange && event->spontaneous())
            states.append(window_->windowStates());
        return false;
    }

private:
    QPointer<QWindow> window_;
};

// The main window shown, and the About window opened from its menu. The
// program discards a closed About when About is asked for again: a test that
// asks for it again after something closed it finds `about` null.
struct BothWindows {
    ui::Form1 main{std::make_unique<PatternRandom>()};
    QPointer<ui::Form2> about;

    bool open() {
        main.show();
        if (!QTest::qWaitForWindowExposed(&main, kPatience))
            return false;
        main.findChild<QAction *>(QStringLiteral("MAbout"))->trigger();
        about = main.aboutWindow();
        return about && QTest::qWaitForWindowExposed(about, kPatience);
    }
    std::vector<QWidget *> windows() const { return {const_cast<ui::Form1 *>(&main), about}; }

    // One game played with a click on «Вращать» and one on «Стоп»: true
    // where it was counted.
    bool playOneGame() {
        QTest::mouseClick(main.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        QTest::mouseClick(main.findChild<QPushButton *>(QStringLiteral("Command9")), Qt::LeftButton);
        return main.state().TextBox2 == " 1";
    }
};

} // namespace fartolet::testing
