// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A random source that hands out draws fixed in advance, so a test decides
// what the reels show.
#pragma once

#include "game/form1_state.h"
#include "game/random_source.h"

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

namespace fartolet::testing {

class ScriptedRandom : public game::RandomSource {
public:
    ScriptedRandom() = default;
    ScriptedRandom(std::initializer_list<double> draws) : draws_(draws) {}

    // Three reels showing the given symbols, as one tick draws them.
    void Queue(game::Symbol a, game::Symbol b, game::Symbol c) {
        for (const auto s : {a, b, c})
            draws_.push_back((static_cast<int>(s) + 0.5) / game::kSymbolCount);
    }

    void Reseed() override { ++reseeds; }
    double Draw() override {
        if (draws_.empty()) {
            if (then_.empty())
                throw std::logic_error("ScriptedRandom: no draw left");
            return then_[next_++ % then_.size()];
        }
        const double r = draws_.front();
        draws_.pop_front();
        return r;
    }

    int reseeds = 0;
    std::size_t left() const { return draws_.size(); }

protected:
    // Once the queued draws are out, these, over and over.
    explicit ScriptedRandom(std::vector<double> then) : then_(std::move(then)) {}

private:
    std::deque<double> draws_;
    std::vector<double> then_;
    std::size_t next_ = 0;
};

} // namespace fartolet::testing
