// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a Wayland program and watches what it says to the compositor, as
// libwayland logs it with WAYLAND_DEBUG=client, for the
// moment a player first sees it: the first commit of a surface with a
// buffer attached. libwayland stamps each line with the wall clock, in
// microseconds modulo 2^32, which is read here against the same clock.
//   commit_watch COMMAND...
// Prints "COMMIT_MS PEAK_KIB": milliseconds from exec to that commit, and
// the peak resident memory of the program half a second after it.
#include "process_figures.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The wall clock as libwayland prints it: microseconds, the low 32 bits.
std::uint32_t wallMicroseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000000LL + now.tv_nsec / 1000);
}


// "[1234567.890]  -> wl_surface@23.commit()": the stamp, in microseconds.
// libwayland 1.22 and later write "wl_surface#23" and may put the queue's
// name between the stamp and the arrow.
bool stampOf(const std::string &line, std::uint32_t &stamp) {
    unsigned ms = 0, us = 0;
    if (std::sscanf(line.c_str(), "[%u.%u]", &ms, &us) != 2)
        return false;
    stamp = static_cast<std::uint32_t>(ms * 1000u + us);
    return true;
}

// The object a request is sent to, "wl_surface@23", or empty.
std::string surfaceOf(const std::string &line, const char *request) {
    auto arrow = line.find("-> wl_surface@");
    if (arrow == std::string::npos)
        arrow = line.find("-> wl_surface#");
    if (arrow == std::string::npos)
        return {};
    const auto dot = line.find('.', arrow);
    if (dot == std::string::npos || line.compare(dot + 1, std::strlen(request), request) != 0)
        return {};
    return line.substr(arrow + 3, dot - arrow - 3);
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: commit_watch COMMAND...\n");
        return 2;
    }
    int log[2];
    if (::pipe(log) != 0)
        return 1;
    const std::uint32_t started = wallMicroseconds();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(log[1], 2);
        ::close(log[0]);
        ::close(log[1]);
        ::setenv("WAYLAND_DEBUG", "client", 1);
        ::execvp(argv[1], argv + 1);
        ::_exit(127);
    }
    ::close(log[1]);

    // Surfaces with a buffer attached since their last commit.
    std::set<std::string> attached;
    std::string pending;
    double commitMs = -1;
    char chunk[65536];
    pollfd watched{log[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (commitMs < 0 && std::chrono::steady_clock::now() < deadline) {
        if (::poll(&watched, 1, 100) <= 0)
            continue;
        const ssize_t n = ::read(log[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        pending.append(chunk, static_cast<std::size_t>(n));
        std::size_t end = 0;
        while (commitMs < 0 && (end = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            std::string surface = surfaceOf(line, "attach(wl_buffer");
            if (!surface.empty()) {
                attached.insert(surface);
                continue;
            }
            surface = surfaceOf(line, "commit(");
            std::uint32_t stamp = 0;
            if (!surface.empty() && attached.count(surface) && stampOf(line, stamp))
                commitMs = static_cast<std::uint32_t>(stamp - started) / 1000.0;
        }
    }
    // The rest of the log is read away, so that the program never blocks on it.
    const pid_t drainer = ::fork();
    if (drainer == 0) {
        while (::read(log[0], chunk, sizeof chunk) > 0) {
        }
        ::_exit(0);
    }
    ::close(log[0]);
    long peak = -1;
    if (commitMs >= 0) {
        ::usleep(500'000);
        peak = PeakResidentKiB(pid);
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    ::waitpid(drainer, nullptr, 0);
    if (commitMs < 0)
        return 1;
    std::printf("%.1f %ld\n", commitMs, peak);
    return 0;
}
