// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Stand-ins for the random source and the disk, for driving the real windows.
#pragma once

#include "../game/scripted_random.h"

#include "game/form1_state.h"
#include "game/random_source.h"
#include "savegame/file_store.h"

#include <cerrno>
#include <deque>
#include <map>
#include <vector>

namespace fartolet::testing {

// How long a window suite waits for anything that a passing run sees come:
// the deadline is reached only where it never comes, so it is set for a
// busy machine of two cores under the sanitizers, many times slower than an
// idle one, and a run that passes waits no longer for it.
constexpr int kPatience = 60'000;

// Queued draws first, then a repeating pattern, so that a timer tick that
// comes at any moment always has something to draw.
class PatternRandom final : public ScriptedRandom {
public:
    explicit PatternRandom(std::vector<double> pattern = {0.1, 0.3, 0.6}) : ScriptedRandom(std::move(pattern)) {}
};

class MemoryStore final : public savegame::FileStore {
public:
    std::optional<savegame::Failure> Replace(const std::string &path, std::string_view bytes) override {
        if (failWrites)
            return savegame::Failure{savegame::Problem::NoSpace, ENOSPC};
        files[path] = std::string(bytes);
        if (writesUnconfirmed) // in place, but the disk did not say so
            return savegame::Failure{savegame::Problem::NotConfirmed, EIO, savegame::PreviousSave::Unchanged};
        if (writesOverOld) // in place, written over the old file
            return savegame::Failure{savegame::Problem::SavedInPlace, 0, savegame::PreviousSave::None};
        return std::nullopt;
    }
    savegame::ReadResult ReadHead(const std::string &path, std::size_t maxBytes) override {
        savegame::ReadResult result;
        const auto found = files.find(path);
        if (found == files.end()) {
            result.failure = savegame::Failure{savegame::Problem::NotFound, ENOENT};
            return result;
        }
        result.bytes = found->second.substr(0, maxBytes);
        result.wholeFile = found->second.size() <= maxBytes;
        return result;
    }

    std::map<std::string, std::string> files;
    bool failWrites = false;
    bool writesUnconfirmed = false;
    bool writesOverOld = false;
};

} // namespace fartolet::testing
