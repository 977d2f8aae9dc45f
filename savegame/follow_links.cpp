// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "follow_links.h"

#include <cerrno>
#include <climits>

namespace fartolet::savegame {

namespace {

constexpr int kMaxLinks = 40; // as many as the kernel follows in one path

// Whether anyone but the player may write into a folder: its group or
// everyone may (a POSIX ACL that lets another user write shows in the
// group's bits, as its mask), or it belongs to another user, who may give
// himself the right. Root may write anywhere and counts as nobody else.
bool othersMayWrite(const struct stat &folder, uid_t player) {
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0 || (folder.st_uid != player && folder.st_uid != 0);
}

} // namespace

std::string DirectoryOf(const std::string &path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::variant<Resolved, Failure> FollowLinks(SystemCalls &calls, const std::string &path, Problem access) {
    Resolved at{path};
    for (int links = 0; links <= kMaxLinks; ++links) {
        if (calls.lstat(at.path.c_str(), &at.info) != 0) {
            if (errno == ENOENT)
                return at; // a file still to be made, perhaps at the end of a link
            return FailureFrom(errno, access);
        }
        if (!S_ISLNK(at.info.st_mode)) {
            at.exists = true;
            return at;
        }
        const std::string folder = DirectoryOf(at.path);
        struct stat shared {};
        if (calls.stat(folder.c_str(), &shared) != 0)
            return FailureFrom(errno, access);
        const uid_t player = calls.geteuid();
        if (at.info.st_uid != player && at.info.st_uid != 0 && othersMayWrite(shared, player))
            return Failure{Problem::ForeignLink, EACCES, PreviousSave::None};

        char target[PATH_MAX];
        const ssize_t length = calls.readlink(at.path.c_str(), target, sizeof target);
        if (length < 0)
            return FailureFrom(errno, access);
        if (static_cast<std::size_t>(length) >= sizeof target)
            return Failure{Problem::NotFound, ENAMETOOLONG, PreviousSave::None};
        const std::string next(target, static_cast<std::size_t>(length));
        at.path = next.front() == '/' ? next : folder + "/" + next;
    }
    return Failure{Problem::LinkLoop, ELOOP, PreviousSave::None};
}

} // namespace fartolet::savegame
