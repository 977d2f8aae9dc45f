// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Everything the main window holds, as one plain value. The fields carry the
// names of the window's controls, so the rules of play read like the window.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace fartolet::game {

enum class Symbol { Lemon = 0, Grapes = 1, Banana = 2, Apple = 3 };

inline constexpr int kSymbolCount = 4;
inline constexpr int kSpinInterval = 100; // milliseconds between spinning ticks

// Every caption the status line can show, from whichever operation sets it.
namespace caption {
inline constexpr std::string_view Title = "ФАРТОЛЁТ";
inline constexpr std::string_view Win = "ВЫИГРЫШ";
inline constexpr std::string_view BigWin = "БОЛЬШОЙ ВЫИГРЫШ";
inline constexpr std::string_view Lost = "ВЫ ПРОИГРАЛИ!";
inline constexpr std::string_view Won = "ВЫ ВЫИГРАЛИ!";
inline constexpr std::string_view Reset = "Сброс";
inline constexpr std::string_view Saved = "Игра сохранена";
inline constexpr std::string_view Loaded = "Игра загружена";
// A spinning tick that meets a sum that is not a number: only a saved game
// edited by hand can bring one.
inline constexpr std::string_view SumNotANumber = "СУММА НЕ ЧИСЛО";
// Every caption above: a new one goes here too.
inline constexpr std::array All = {Title, Win, BigWin, Lost, Won, Reset, Saved, Loaded, SumNotANumber};
} // namespace caption

struct StatusLine {
    std::string Caption;
    bool Visible = true;

    // Whoever shows the line also sets its caption, in that order.
    void Show(std::string_view text) {
        Visible = true;
        Caption = text;
    }
    void Hide() { Visible = false; }

    friend bool operator==(const StatusLine &, const StatusLine &) = default;
};

struct Form1State {
    // The counters exist only as these texts.
    std::string TextBox1 = "100"; // sum
    std::string TextBox2;         // games played
    std::string Text1;            // wins
    std::string Text2;            // big wins

    bool Command1 = true;  // Spin enabled
    bool Command9 = false; // Stop enabled
    bool MReset = true;    // Reset enabled
    bool MSave = true;     // Save enabled

    // 0: the reels stand; kSpinInterval: they turn. The tick also reads it to
    // tell the settling tick from a spinning one.
    int Timer1 = 0;

    StatusLine Label5{std::string(caption::Title), true};

    // The symbols on the reels; StartUp puts the first ones on, before the
    // window is ever shown.
    Symbol Image1{};
    Symbol Image2{};
    Symbol Image3{};

    friend bool operator==(const Form1State &, const Form1State &) = default;
};

} // namespace fartolet::game
