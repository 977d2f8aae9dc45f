// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "activation.h"

#include "platform.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include "xdg-activation-v1-client-protocol.h"

#include <algorithm>
#include <memory>
#include <poll.h>
#include <string>
#include <unistd.h>

// A compositor grants an activation to a token that names the surface which
// has the focus and the serial of the player's last click or key press
// there; mutter grants no other. After a command chosen from a menu, Qt's
// own request names neither as it must: Qt 6.4 names the serial of the
// pointer's entry into the main window once the popup has gone, and
// activates the main window itself; Qt 6.8 asks with the window's own
// surface while the popup still has the focus. So the program keeps its own
// view of the seat, as the compositor tells it, and asks for the token
// itself.
//
// The view is made of the program's own proxies on the connection that Qt
// opened, on an event queue of their own: Qt's thread reads their events
// with its own and leaves them there, and they are dispatched here, in the
// GUI thread, only when a request needs them. The proxies live as long as
// the program; the connection goes with it.

namespace fartolet::ui {

namespace {

void *nativeResource(const char *name, QWindow *window = nullptr) {
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (native == nullptr)
        return nullptr;
    return window ? native->nativeResourceForWindow(name, window) : native->nativeResourceForIntegration(name);
}

wl_surface *surfaceOf(QWindow *window) { return static_cast<wl_surface *>(nativeResource("surface", window)); }

// Whether `surface` is one of the program's windows in view, or one of its
// menus' popups.
bool isWindowInView(wl_surface *surface) {
    if (surface == nullptr)
        return false;
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (window->type() != Qt::Popup && window->isVisible() && surfaceOf(window) == surface)
            return true;
    return false;
}

bool isPopup(wl_surface *surface) {
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (window->type() == Qt::Popup && surfaceOf(window) == surface)
            return true;
    return false;
}

class SeatView {
public:
    // The one view, made on first use; null where there is no activation.
    static SeatView *get() {
        static SeatView *view = make();
        return view;
    }

    // Takes in what the compositor has said so far, reading what has come
    // in if no one else is (Qt's own reading goes on beside).
    void catchUp() {
        while (wl_display_prepare_read_queue(display_, queue_) != 0)
            wl_display_dispatch_queue_pending(display_, queue_);
        wl_display_flush(display_);
        pollfd ready{wl_display_get_fd(display_), POLLIN, 0};
        if (::poll(&ready, 1, 0) > 0)
            wl_display_read_events(display_);
        else
            wl_display_cancel_read(display_);
        wl_display_dispatch_queue_pending(display_, queue_);
    }

    // The surface that the keyboard last entered, or last left where it has
    // left; null where that surface is gone by now (a menu's popup, once its
    // command runs: libwayland gives no surface for it then).
    wl_surface *keyboardSurface() const { return keyboardSurface_; }
    // Whether the keyboard's last word was a leave, and whether it has said
    // any yet.
    bool keyboardLeft() const { return keyboardLeft_; }
    bool keyboardHeard() const { return keyboardHeard_; }
    // Whether the keyboard last entered a menu's popup, or a surface that was
    // gone by the time the program heard of it, as a popup soon is.
    bool keyboardEnteredPopup() const { return keyboardEnteredPopup_; }
    // The last surface that the keyboard left while it still was there: the
    // window that a menu's popup belongs to, once the popup has taken the
    // keyboard from it.
    wl_surface *keyboardLeftLast() const { return keyboardLeftLast_; }

    // Asks the compositor for a token in the name of `focus` and the last
    // press, and activates `target` with it.
    void activate(wl_surface *focus, wl_surface *target) {
        xdg_activation_token_v1 *token = xdg_activation_v1_get_activation_token(activation_);
        std::string granted;
        static const xdg_activation_token_v1_listener listener = {
            [](void *data, xdg_activation_token_v1 *, const char *name) {
                *static_cast<std::string *>(data) = name;
            }};
        xdg_activation_token_v1_add_listener(token, &listener, &granted);
        if (lastPress_ != 0)
            xdg_activation_token_v1_set_serial(token, lastPress_, seat_);
        if (focus != nullptr)
            xdg_activation_token_v1_set_surface(token, focus);
        const QByteArray appId = QGuiApplication::desktopFileName().toUtf8();
        if (!appId.isEmpty())
            xdg_activation_token_v1_set_app_id(token, appId.constData());
        xdg_activation_token_v1_commit(token);
        wl_display_roundtrip_queue(display_, queue_);
        xdg_activation_token_v1_destroy(token);
        // Qt asks for activations of its own, of the window that a change of
        // focus leaves the focus in (the main window, once its menu has
        // gone), and activates each once its token comes. The compositor has
        // answered those asked for before this one by now, and the answers
        // wait on Qt's queue: Qt's activations go out first, so that this
        // one is the last word. sway grants each, and would otherwise bring
        // the main window back over the one asked for.
        wl_display_dispatch_pending(display_);
        if (!granted.empty())
            xdg_activation_v1_activate(activation_, granted.c_str(), target);
        wl_display_flush(display_);
    }

private:
    static SeatView *make() {
        if (!OnWayland())
            return nullptr;
        auto *display = static_cast<wl_display *>(nativeResource("wl_display"));
        if (display == nullptr)
            return nullptr;
        auto *view = new SeatView(display);
        if (view->activation_ == nullptr || view->seat_ == nullptr) {
            delete view;
            return nullptr;
        }
        return view;
    }

    explicit SeatView(wl_display *display) : display_(display), queue_(wl_display_create_queue(display)) {
        // A registry made through a wrapper is on this queue from the start,
        // so that none of its events reaches Qt's.
        auto *wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), queue_);
        registry_ = wl_display_get_registry(wrapper);
        wl_proxy_wrapper_destroy(wrapper);
        wl_registry_add_listener(registry_, &kRegistry, this);
        wl_display_roundtrip_queue(display_, queue_); // the globals
        if (seat_ != nullptr)
            wl_display_roundtrip_queue(display_, queue_); // the seat's devices
    }

    ~SeatView() {
        if (keyboard_ != nullptr)
            wl_keyboard_destroy(keyboard_);
        if (pointer_ != nullptr)
            wl_pointer_destroy(pointer_);
        if (seat_ != nullptr)
            wl_seat_destroy(seat_);
        if (activation_ != nullptr)
            xdg_activation_v1_destroy(activation_);
        wl_registry_destroy(registry_);
        wl_event_queue_destroy(queue_);
    }

    static void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version) {
        auto *view = static_cast<SeatView *>(data);
        const std::string_view kind(interface);
        if (kind == xdg_activation_v1_interface.name && view->activation_ == nullptr) {
            view->activation_ =
                static_cast<xdg_activation_v1 *>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
        } else if (kind == wl_seat_interface.name && view->seat_ == nullptr) {
            // The first seat, Qt's too; version 5 has every event listened to.
            view->seat_ = static_cast<wl_seat *>(
                wl_registry_bind(registry, name, &wl_seat_interface, std::min<uint32_t>(version, 5)));
            wl_seat_add_listener(view->seat_, &kSeat, view);
        }
    }

    static void capabilities(void *data, wl_seat *seat, uint32_t capabilities) {
        auto *view = static_cast<SeatView *>(data);
        if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && view->pointer_ == nullptr) {
            view->pointer_ = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(view->pointer_, &kPointer, view);
        }
        if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && view->keyboard_ == nullptr) {
            view->keyboard_ = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(view->keyboard_, &kKeyboard, view);
        }
    }

    static void pressed(void *data, uint32_t serial) { static_cast<SeatView *>(data)->lastPress_ = serial; }

    static void keyboardMoved(void *data, wl_surface *surface, bool left) {
        auto *view = static_cast<SeatView *>(data);
        view->keyboardSurface_ = surface;
        view->keyboardLeft_ = left;
        view->keyboardHeard_ = true;
        if (left && surface != nullptr)
            view->keyboardLeftLast_ = surface;
        if (!left)
            view->keyboardEnteredPopup_ = surface == nullptr || isPopup(surface);
    }

    static constexpr wl_registry_listener kRegistry = {global, [](void *, wl_registry *, uint32_t) {}};
    static constexpr wl_seat_listener kSeat = {capabilities, [](void *, wl_seat *, const char *) {}};
    // Each listener has an entry for every event of the version bound; a
    // later libwayland may list more, which never come.
    static wl_pointer_listener pointerListener() {
        wl_pointer_listener listener{};
        listener.enter = [](void *, wl_pointer *, uint32_t, wl_surface *, wl_fixed_t, wl_fixed_t) {};
        listener.leave = [](void *, wl_pointer *, uint32_t, wl_surface *) {};
        listener.motion = [](void *, wl_pointer *, uint32_t, wl_fixed_t, wl_fixed_t) {};
        listener.button = [](void *data, wl_pointer *, uint32_t serial, uint32_t, uint32_t, uint32_t state) {
            if (state == WL_POINTER_BUTTON_STATE_PRESSED)
                pressed(data, serial);
        };
        listener.axis = [](void *, wl_pointer *, uint32_t, uint32_t, wl_fixed_t) {};
        listener.frame = [](void *, wl_pointer *) {};
        listener.axis_source = [](void *, wl_pointer *, uint32_t) {};
        listener.axis_stop = [](void *, wl_pointer *, uint32_t, uint32_t) {};
        listener.axis_discrete = [](void *, wl_pointer *, uint32_t, int32_t) {};
        return listener;
    }
    static wl_keyboard_listener keyboardListener() {
        wl_keyboard_listener listener{};
        listener.keymap = [](void *, wl_keyboard *, uint32_t, int32_t fd, uint32_t) { ::close(fd); };
        listener.enter = [](void *data, wl_keyboard *, uint32_t, wl_surface *surface, wl_array *) {
            keyboardMoved(data, surface, false);
        };
        listener.leave = [](void *data, wl_keyboard *, uint32_t, wl_surface *surface) {
            keyboardMoved(data, surface, true);
        };
        listener.key = [](void *data, wl_keyboard *, uint32_t serial, uint32_t, uint32_t, uint32_t state) {
            if (state == WL_KEYBOARD_KEY_STATE_PRESSED)
                pressed(data, serial);
        };
        listener.modifiers = [](void *, wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {};
        listener.repeat_info = [](void *, wl_keyboard *, int32_t, int32_t) {};
        return listener;
    }
    static inline const wl_pointer_listener kPointer = pointerListener();
    static inline const wl_keyboard_listener kKeyboard = keyboardListener();

    wl_display *const display_;
    wl_event_queue *const queue_;
    wl_registry *registry_ = nullptr;
    wl_seat *seat_ = nullptr;
    wl_pointer *pointer_ = nullptr;
    wl_keyboard *keyboard_ = nullptr;
    xdg_activation_v1 *activation_ = nullptr;
    wl_surface *keyboardSurface_ = nullptr;
    bool keyboardLeft_ = false;
    bool keyboardHeard_ = false;
    wl_surface *keyboardLeftLast_ = nullptr;
    bool keyboardEnteredPopup_ = false;
    uint32_t lastPress_ = 0;
};

// Where the keyboard is, as far as an activation goes: on one of the
// program's windows in view (its surface), nowhere (null), or unsettled:
// on, or just off, a surface of the program's that is going or gone, as a
// menu's popup is once its command runs. Only the compositor's next word
// tells where the focus goes then. Most give the keyboard back to the
// window the popup belongs to at once; KWin 5.27 takes it off the popup and
// gives it to no one, keeps that window active all the same, and grants a
// token asked for in its name, but none asked for in no one's. So where the
// keyboard has left a popup and no word follows, the window it was on
// before is the one to ask in the name of (`before`).
struct Focus {
    wl_surface *window = nullptr;
    bool settled = true;
    wl_surface *before = nullptr;
};

Focus focusOf(const SeatView &view) {
    if (!view.keyboardHeard())
        return {nullptr, true};
    const bool onWindow = isWindowInView(view.keyboardSurface());
    if (view.keyboardLeft()) {
        // Off anything but a popup that took it from a window in view, the
        // keyboard has gone to another program, or off a window that has
        // gone.
        if (onWindow || !view.keyboardEnteredPopup() || !isWindowInView(view.keyboardLeftLast()))
            return {nullptr, true};
        return {nullptr, false, view.keyboardLeftLast()};
    }
    return {onWindow ? view.keyboardSurface() : nullptr, onWindow};
}

} // namespace

void WatchInputForActivation() { SeatView::get(); }

bool RequestActivation(QWindow *window) {
    SeatView *view = SeatView::get();
    if (view == nullptr || window == nullptr)
        return false;
    // One request at a time: a newer one takes the place of one that waits.
    static QPointer<QTimer> waiting;
    delete waiting;
    // Tried once the events already posted are done (a command chosen from a
    // menu gives the focus back to where it was when the menu has gone, and
    // Qt asks for its own activation then), then every 20 ms for two seconds
    // at most while the focus is unsettled: the compositor gives it back once
    // it has taken the popup down, which a busy machine may take a while to
    // do. A compositor that gives it to no one sends that word with the
    // popup's leave, so the window before the popup is asked in the name of
    // once a fifth of a second has brought no other word.
    auto *tries = new QTimer(window);
    waiting = tries;
    tries->setInterval(20);
    const auto attempt = [view, tries, target = QPointer<QWindow>(window), made = std::make_shared<int>(0)] {
        if (!tries->isActive()) // done already, by the other of the first two tries
            return;
        view->catchUp();
        const Focus focus = focusOf(*view);
        const int tried = ++*made;
        if (!focus.settled && tried < (focus.before != nullptr ? 10 : 100))
            return;
        tries->stop();
        tries->deleteLater();
        if (target && surfaceOf(target) != nullptr)
            view->activate(focus.settled ? focus.window : focus.before, surfaceOf(target));
    };
    QObject::connect(tries, &QTimer::timeout, tries, attempt);
    tries->start();
    QTimer::singleShot(0, tries, attempt);
    return true;
}

} // namespace fartolet::ui
