// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program and watches the X server for the moments that a player
// sees: its first window mapped, and the first paint of the green client
// area. Both come as X events (MapNotify, then DamageNotify with the pixel
// checked), so nothing is polled. Run on a display without a window manager.
//   startup_watch X Y COMMAND...
// Prints "MAP_MS PAINT_MS PEAK_KIB": milliseconds from exec, and the peak
// resident memory of the program half a second after its first paint.
#include "process_figures.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}


bool isGreen(xcb_connection_t *x, xcb_window_t window, int px, int py) {
    auto *reply = xcb_get_image_reply(
        x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<int16_t>(px), static_cast<int16_t>(py), 1, 1,
                         ~0u),
        nullptr);
    if (!reply)
        return false;
    const uint8_t *p = xcb_get_image_data(reply);
    const bool green = xcb_get_image_data_length(reply) >= 3 && p[0] == 0 && p[1] == 128 && p[2] == 0; // B G R
    std::free(reply);
    return green;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: startup_watch X Y COMMAND...\n");
        return 2;
    }
    const int px = std::atoi(argv[1]), py = std::atoi(argv[2]);
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "startup_watch: no X display\n");
        return 1;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(x, &xcb_damage_id);
    if (!damage || !damage->present) {
        std::fprintf(stderr, "startup_watch: the X server has no DAMAGE extension\n");
        return 1;
    }
    std::free(xcb_damage_query_version_reply(x, xcb_damage_query_version(x, 1, 1), nullptr));
    xcb_flush(x);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[3], argv + 3);
        _exit(127);
    }

    double mapped = -1, painted = -1;
    xcb_window_t window = 0;
    while (painted < 0) {
        xcb_generic_event_t *event = xcb_wait_for_event(x);
        if (!event)
            break;
        const uint8_t type = event->response_type & 0x7F;
        if (type == XCB_MAP_NOTIFY && window == 0) {
            mapped = millisecondsSince(start);
            window = reinterpret_cast<xcb_map_notify_event_t *>(event)->window;
            const xcb_damage_damage_t watch = xcb_generate_id(x);
            xcb_damage_create(x, watch, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(x);
            if (isGreen(x, window, px, py))
                painted = millisecondsSince(start);
        } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY && window != 0) {
            const auto *notify = reinterpret_cast<xcb_damage_notify_event_t *>(event);
            xcb_damage_subtract(x, notify->damage, XCB_NONE, XCB_NONE);
            if (isGreen(x, window, px, py))
                painted = millisecondsSince(start);
        }
        std::free(event);
    }
    usleep(500'000);
    const long peak = PeakResidentKiB(child);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    xcb_disconnect(x);
    std::printf("%.2f %.2f %ld\n", mapped, painted, peak);
    return painted < 0;
}
