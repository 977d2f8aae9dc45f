// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Where a save's path leads: the links that its name is, followed by the
// rule that keeps another user's link from steering a save.
#pragma once

#include "failure.h"
#include "system_calls.h"

#include <string>
#include <sys/stat.h>
#include <variant>

namespace fartolet::savegame {

// The folder of a path: "." for a bare name.
std::string DirectoryOf(const std::string &path);

// The file at the end of the links, with what lstat saw of it where it
// exists; where it does not, the path of a file still to be made.
struct Resolved {
    std::string path;
    bool exists = false;
    struct stat info {};
};

// Follows the links that the file name itself is. A link of another user's
// (root's aside) is never followed where anyone but the player may write
// into its folder (/tmp, a group's folder, another user's): such a user
// could have left save.sav there as a link to any file of the player's,
// which the save would then overwrite. The kernel's protected_symlinks
// guards only folders that everyone may write to and that carry the sticky
// bit. Links among the folders of the path are the kernel's to follow when
// the file is opened.
std::variant<Resolved, Failure> FollowLinks(SystemCalls &calls, const std::string &path, Problem access);

} // namespace fartolet::savegame
