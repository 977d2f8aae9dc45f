// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The new file of a save: its name, its lock, and the clean-up of what
// killed saves left.
#pragma once

#include "failure.h"
#include "system_calls.h"

#include <string>
#include <variant>
#include <vector>

namespace fartolet::savegame {

// The new files of saves are named "<save>.fartolet-<twelve letters or
// digits>.tmp": a name of each save's own, so that two games saving into
// one folder never take each other's new file, and of a form that no person
// would give a file of theirs, which the clean-up may remove. The letters
// come from random numbers, drawn afresh while a name is taken.
std::string NewFileName(SystemCalls &calls, const std::string &target);
// Whether `name` is of that form, for a save named `base`.
bool IsNewFileName(const std::string &name, const std::string &base);
inline constexpr int kNameTries = 100;

// Whether a new file, once locked, is still the save's own.
enum class NewFile { Ours, Lost };


// Locks the new file `fd`, named `name` (empty for one without a name), for
// as long as the save lives, so that the clean-up of another save can tell
// it from a leftover. A named file is locked the moment it is made, and then
// looked at again: until the lock holds, another save's clean-up may take it
// for a leftover (its clock may be hours ahead, as on machines that share a
// network folder), lock it and remove it. The file is the save's where it is
// locked, or where the file system keeps no locks.
std::variant<NewFile, Failure> LockNewFile(SystemCalls &calls, int fd, const std::string &name);

// A new file that nobody holds any more, left by a save that was killed
// between naming its new file and renaming it: the player's own, with no
// other name, and older than any save still on its way could be.
inline constexpr std::time_t kLeftoverAge = 60;

// Removes what killed saves of the folder of `target` left. Each name is
// looked at first, without following it and without opening it (opening a
// FIFO would let a writer blocked on it go on, and opening a device may
// act): only a regular file is opened, and only the one that was looked at.
// A file that another save still holds is locked, and left alone.
void ClearLeftovers(SystemCalls &calls, const std::string &target);

// The files named like new files of `target`'s saves that stand beside it:
// other games' saves on their way, perhaps, or leftovers.
std::vector<std::string> NewFilesBeside(SystemCalls &calls, const std::string &target);

} // namespace fartolet::savegame
