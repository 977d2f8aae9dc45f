// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program puts its windows, as main settles it before Qt starts:
// against a compositor of the test's own, which offers the globals it is
// told to and nothing else.
#include "ui/platform.h"

#include <gtest/gtest.h>

#include <wayland-server-core.h>
#include <wayland-server.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Only the name counts: the program asks which globals there are and binds
// none of them.
const wl_interface kDecorationManager = {"zxdg_decoration_manager_v1", 1, 0, nullptr, 0, nullptr};
const wl_interface kOtherGlobal = {"wl_seat", 7, 0, nullptr, 0, nullptr};

void Bind(wl_client *client, void *data, uint32_t version, uint32_t id) {
    wl_resource_create(client, static_cast<const wl_interface *>(data), int(version), id);
}

// A compositor on a socket of its own in the test's runtime folder, run on
// a thread until the end of the test.
class Compositor {
public:
    explicit Compositor(bool drawsCaptions) : display_(wl_display_create()) {
        const char *name = wl_display_add_socket_auto(display_);
        socket_ = name ? name : "";
        wl_global_create(display_, &kOtherGlobal, 7, const_cast<wl_interface *>(&kOtherGlobal), Bind);
        if (drawsCaptions)
            wl_global_create(display_, &kDecorationManager, 1, const_cast<wl_interface *>(&kDecorationManager), Bind);
        // Its own loop, which an eventfd ends: wl_display_terminate() is
        // lost on a wl_display_run() that has not begun yet.
        wl_event_loop *loop = wl_display_get_event_loop(display_);
        stopSource_ = wl_event_loop_add_fd(
            loop, stop_, WL_EVENT_READABLE,
            [](int, uint32_t, void *data) {
                *static_cast<bool *>(data) = true;
                return 0;
            },
            &stopped_);
        thread_ = std::thread([this, loop] {
            while (!stopped_) {
                wl_display_flush_clients(display_);
                wl_event_loop_dispatch(loop, -1);
            }
        });
    }
    ~Compositor() {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(stop_, &one, sizeof one);
        thread_.join();
        wl_event_source_remove(stopSource_); // the loop leaves its sources to their owners
        wl_display_destroy(display_);
        ::close(stop_);
    }
    Compositor(const Compositor &) = delete;
    Compositor &operator=(const Compositor &) = delete;

    const std::string &socket() const { return socket_; }

private:
    wl_display *display_;
    const int stop_ = ::eventfd(0, EFD_CLOEXEC);
    wl_event_source *stopSource_ = nullptr;
    bool stopped_ = false; // the loop's thread alone reads and writes it
    std::string socket_;
    std::thread thread_;
};

struct Desktop {
    const char *what;
    // No compositor at all, one that leaves the caption bars to the
    // program, or one that draws them.
    enum { None, LeavesCaptions, DrawsCaptions } compositor;
    const char *display;          // DISPLAY, or none
    const char *requested;        // QT_QPA_PLATFORM as the player set it, or none
    const char *sessionType;      // XDG_SESSION_TYPE, or none
    bool socketHandedDown;        // WAYLAND_SOCKET
    const char *chosen;           // QT_QPA_PLATFORM afterwards, or none
};

void PrintTo(const Desktop &desktop, std::ostream *out) { *out << desktop.what; }

class PlatformChoice : public ::testing::TestWithParam<Desktop> {
protected:
    void SetUp() override {
        char folder[] = "/tmp/fartolet-platform-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        runtime_ = folder;
        ::setenv("XDG_RUNTIME_DIR", folder, 1);
        for (const char *name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DISPLAY", "XDG_SESSION_TYPE"})
            ::unsetenv(name);
    }
    void TearDown() override {
        if (handed_[0] >= 0) {
            ::close(handed_[0]);
            ::close(handed_[1]);
        }
        compositor_.reset();
        std::filesystem::remove_all(runtime_);
    }

    std::filesystem::path runtime_;
    std::optional<Compositor> compositor_;
    int handed_[2] = {-1, -1};
};

TEST_P(PlatformChoice, GoesWhereTheCaptionBarsAreDrawnAsDesigned) {
    const Desktop &desktop = GetParam();
    if (desktop.compositor != Desktop::None) {
        compositor_.emplace(desktop.compositor == Desktop::DrawsCaptions);
        ASSERT_FALSE(compositor_->socket().empty());
        ::setenv("WAYLAND_DISPLAY", compositor_->socket().c_str(), 1);
    } else if (desktop.sessionType) {
        // A session that says Wayland, with no compositor to be reached.
        ::setenv("WAYLAND_DISPLAY", "fartolet-no-such-compositor", 1);
    }
    if (desktop.display)
        ::setenv("DISPLAY", desktop.display, 1);
    if (desktop.requested)
        ::setenv("QT_QPA_PLATFORM", desktop.requested, 1);
    if (desktop.sessionType)
        ::setenv("XDG_SESSION_TYPE", desktop.sessionType, 1);
    if (desktop.socketHandedDown) {
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, handed_), 0);
        ::setenv("WAYLAND_SOCKET", std::to_string(handed_[0]).c_str(), 1);
    }

    fartolet::ui::ChoosePlatform();

    const char *chosen = std::getenv("QT_QPA_PLATFORM");
    if (desktop.chosen) {
        EXPECT_STREQ(chosen, desktop.chosen);
    } else {
        EXPECT_EQ(chosen, nullptr) << chosen;
    }
    if (desktop.socketHandedDown) { // still there for Qt
        EXPECT_EQ(std::getenv("WAYLAND_SOCKET"), std::to_string(handed_[0]));
    }
}

const Desktop kDesktops[] = {
    {"GnomeWithItsXServer", Desktop::LeavesCaptions, ":5", nullptr, "wayland", false, "xcb;wayland"},
    {"WestonWithItsXServer", Desktop::LeavesCaptions, ":5", nullptr, nullptr, false, "xcb;wayland"},
    {"GnomeWithoutAnXServer", Desktop::LeavesCaptions, nullptr, nullptr, "wayland", false, nullptr},
    {"PlasmaOrSway", Desktop::DrawsCaptions, ":5", nullptr, "wayland", false, nullptr},
    {"PlayersChoiceOfWayland", Desktop::LeavesCaptions, ":5", "wayland", "wayland", false, "wayland"},
    {"PlayersChoiceOfX11", Desktop::LeavesCaptions, ":5", "xcb", "wayland", false, "xcb"},
    {"X11Session", Desktop::None, ":5", nullptr, nullptr, false, nullptr},
    {"CompositorNotReached", Desktop::None, ":5", nullptr, "wayland", false, nullptr},
    {"SocketHandedDown", Desktop::LeavesCaptions, ":5", nullptr, "wayland", true, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Desktops, PlatformChoice, ::testing::ValuesIn(kDesktops),
                         [](const ::testing::TestParamInfo<Desktop> &info) { return std::string(info.param.what); });

} // namespace
