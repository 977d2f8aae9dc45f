// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Save and Load of the main window: the four counter texts to and from the
// file "save.sav" in the current directory.
#pragma once

#include "failure.h"
#include "file_store.h"
#include "save_file.h"

#include "game/form1_state.h"

#include <optional>
#include <string>
#include <string_view>

namespace fartolet::savegame {

inline constexpr std::string_view kFileName = "save.sav";

// Writes the four texts. A failed save leaves the window as it was; no
// enabled flag, timer or reel is ever changed. After the failures for which
// SavedAllTheSame holds the game is saved all the same, and the status line
// says so.
std::optional<Failure> Save(game::Form1State &state, FileStore &store,
                            const std::string &path = std::string(kFileName));

// Reads four fields and only then puts them into the boxes, so that a file
// that cannot be read whole changes nothing.
std::optional<Failure> Load(game::Form1State &state, FileStore &store,
                            const std::string &path = std::string(kFileName));

// The failures after which the new save is in place all the same
// (NotConfirmed, SavedInPlace).
bool SavedAllTheSame(Problem problem);

// What to tell the player of a failure, in Russian: the title of the
// message and the message.
struct FailureReport {
    std::string title;
    std::string message;
};
FailureReport ReportSaveFailure(const Failure &failure);
FailureReport ReportLoadFailure(const Failure &failure);
std::string SaveFailureMessage(const Failure &failure);
std::string LoadFailureMessage(const Failure &failure);

} // namespace fartolet::savegame
