// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/spin_cycle.h"

#include "scripted_random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace fartolet::game;
using fartolet::testing::ScriptedRandom;

constexpr Symbol L = Symbol::Lemon, G = Symbol::Grapes, B = Symbol::Banana, A = Symbol::Apple;

Form1State started() {
    Form1State state;
    StartUp(state);
    return state;
}

// One whole game: Spin, then Stop with the given symbols on the settled reels.
void play(Form1State &state, Symbol a, Symbol b, Symbol c) {
    ScriptedRandom random;
    random.Queue(a, b, c);
    Spin(state);
    Stop(state, random);
}

TEST(StartUp, ShowsGrapesAndTheTitle) {
    const Form1State state = started();
    EXPECT_EQ(state.Image1, G);
    EXPECT_EQ(state.Image2, G);
    EXPECT_EQ(state.Image3, G);
    EXPECT_EQ(state.TextBox1, "100");
    EXPECT_EQ(state.TextBox2, "");
    EXPECT_EQ(state.Text1, "");
    EXPECT_EQ(state.Text2, "");
    EXPECT_EQ(state.Label5, (StatusLine{"ФАРТОЛЁТ", true}));
    EXPECT_EQ(state.Timer1, 0);
    EXPECT_EQ(CycleStateOf(state), CycleState::Idle);
    EXPECT_TRUE(state.MSave);
}

TEST(SettlingTick, PaysByTheOutcomeOfTheFirstGame) {
    const struct {
        Symbol a, b, c;
        const char *sum, *wins, *bigWins;
        bool shown;
        const char *caption;
    } cases[] = {
        {L, G, B, " 99", "", "", false, "ФАРТОЛЁТ"},
        {B, B, A, " 99", "", "", false, "ФАРТОЛЁТ"},
        {G, B, B, " 99", "", "", false, "ФАРТОЛЁТ"},
        {L, L, L, " 109", " 1", "", true, "ВЫИГРЫШ"},
        {G, G, G, " 109", " 1", "", true, "ВЫИГРЫШ"},
        {A, A, A, " 109", " 1", "", true, "ВЫИГРЫШ"},
        {B, B, B, " 129", " 1", " 1", true, "БОЛЬШОЙ ВЫИГРЫШ"},
    };
    for (const auto &c : cases) {
        Form1State state = started();
        play(state, c.a, c.b, c.c);
        SCOPED_TRACE(std::string(c.caption) + " " + c.sum);
        EXPECT_EQ(state.TextBox1, c.sum);
        EXPECT_EQ(state.TextBox2, " 1");
        EXPECT_EQ(state.Text1, c.wins);
        EXPECT_EQ(state.Text2, c.bigWins);
        EXPECT_EQ(state.Label5, (StatusLine{c.caption, c.shown}));
        EXPECT_EQ(state.Image1, c.a);
        EXPECT_EQ(state.Image2, c.b);
        EXPECT_EQ(state.Image3, c.c);
        EXPECT_EQ(CycleStateOf(state), CycleState::Idle);
    }
}

TEST(SettlingTick, EndsOrGoesOnAtTheEdgesOfTheSum) {
    const struct {
        const char *sumBefore;
        Symbol a, b, c;
        const char *sumAfter;
        CycleState state;
        StatusLine status;
    } cases[] = {
        {"1", L, G, A, " 0", CycleState::Over, {"ВЫ ПРОИГРАЛИ!", true}},
        {"1", A, A, A, " 10", CycleState::Idle, {"ВЫИГРЫШ", true}},
        {"990", G, G, G, " 999", CycleState::Idle, {"ВЫИГРЫШ", true}},
        {"991", G, G, G, " 1000", CycleState::Over, {"ВЫ ВЫИГРАЛИ!", true}},
        {"999", G, L, G, " 998", CycleState::Idle, {"Сброс", false}},
        {"971", B, B, B, " 1000", CycleState::Over, {"ВЫ ВЫИГРАЛИ!", true}},
        {"-9", L, L, L, " 0", CycleState::Over, {"ВЫ ПРОИГРАЛИ!", true}},
        {"-5", L, G, L, "-6", CycleState::Idle, {"Сброс", false}},
        {"1000", L, A, L, " 999", CycleState::Idle, {"Сброс", false}},
        {"abc", L, A, L, "-1", CycleState::Idle, {"Сброс", false}},
    };
    for (const auto &c : cases) {
        Form1State state = started();
        Reset(state);
        state.TextBox1 = c.sumBefore;
        play(state, c.a, c.b, c.c);
        SCOPED_TRACE(std::string("sum ") + c.sumBefore + " -> " + c.sumAfter);
        EXPECT_EQ(state.TextBox1, c.sumAfter);
        EXPECT_EQ(state.TextBox2, " 1");
        EXPECT_EQ(CycleStateOf(state), c.state);
        EXPECT_EQ(state.Label5, c.status);
        EXPECT_EQ(state.MSave, c.state != CycleState::Over);
        EXPECT_TRUE(state.MReset);
    }
}

TEST(SpinningTick, RedrawsTheReelsAndChangesNoCounter) {
    Form1State state = started();
    Spin(state);
    ScriptedRandom random;
    random.Queue(B, B, B);
    random.Queue(L, A, G);
    Tick(state, random);
    EXPECT_EQ(state.Image1, B);
    state.Label5.Show(caption::Loaded); // as a Load during the spin leaves it; the next tick hides it
    Tick(state, random);
    EXPECT_EQ(random.reseeds, 2);
    EXPECT_EQ(random.left(), 0u);
    EXPECT_EQ(state.Image1, L);
    EXPECT_EQ(state.Image2, A);
    EXPECT_EQ(state.Image3, G);
    EXPECT_EQ(state.TextBox1, "100");
    EXPECT_EQ(state.TextBox2, "");
    EXPECT_EQ(state.Text1, "");
    EXPECT_EQ(state.Text2, "");
    EXPECT_FALSE(state.Label5.Visible);
    EXPECT_EQ(CycleStateOf(state), CycleState::Spinning);
}

TEST(SpinningTick, SumAtTheEndTurnsTheReelsEndlessly) {
    const struct {
        const char *sum;
        const char *message;
    } cases[] = {{"0", "ВЫ ПРОИГРАЛИ!"}, {" 0", "ВЫ ПРОИГРАЛИ!"}, {"1000", "ВЫ ВЫИГРАЛИ!"}, {" 5000", "ВЫ ВЫИГРАЛИ!"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sum);
        Form1State state = started();
        state.TextBox1 = c.sum; // as a Load would leave it
        Spin(state);
        ScriptedRandom random;
        for (int i = 0; i < 3; ++i)
            random.Queue(B, B, B);
        for (int i = 0; i < 3; ++i) {
            Tick(state, random);
            EXPECT_EQ(CycleStateOf(state), CycleState::EndlessSpin);
            EXPECT_EQ(state.Label5, (StatusLine{c.message, true}));
            EXPECT_EQ(state.Timer1, kSpinInterval);
            EXPECT_FALSE(state.Command1 || state.Command9 || state.MReset || state.MSave);
            EXPECT_EQ(state.TextBox1, c.sum);
            EXPECT_EQ(state.Text2, "");
        }
    }
}

TEST(SpinningTick, LoadedSumDuringASpinEndsAtTheNextTick) {
    Form1State state = started();
    Spin(state);
    ScriptedRandom random;
    random.Queue(L, G, A);
    random.Queue(L, G, A);
    Tick(state, random);
    EXPECT_EQ(CycleStateOf(state), CycleState::Spinning);
    state.TextBox1 = "0";
    Tick(state, random);
    EXPECT_EQ(CycleStateOf(state), CycleState::EndlessSpin);
}

TEST(SpinningTick, NonNumberSumFailsAfterTheReelsAreDrawn) {
    Form1State state = started();
    state.TextBox1 = "abc";
    Spin(state);
    Form1State before = state;
    ScriptedRandom random;
    random.Queue(A, L, B);
    EXPECT_THROW(Tick(state, random), TypeMismatch);
    EXPECT_EQ(random.reseeds, 1);
    before.Image1 = A;
    before.Image2 = L;
    before.Image3 = B;
    EXPECT_EQ(state, before); // the reels moved; nothing else did

    // Stop's settling tick rewrites the sum first, and play goes on.
    random.Queue(A, L, B);
    Stop(state, random);
    EXPECT_EQ(state.TextBox1, "-1");
    EXPECT_EQ(CycleStateOf(state), CycleState::Idle);
}

// The symbol is the integer part of the draw times four: every edge of the
// four buckets, and the top of [0, 1).
TEST(SpinningTick, TakesTheIntegerPartOfEachDraw) {
    const struct {
        double draw;
        Symbol symbol;
    } rows[] = {
        {0.0, L}, {std::nextafter(0.25, 0.0), L}, {0.25, G}, {std::nextafter(0.5, 0.0), G},
        {0.5, B}, {std::nextafter(0.75, 0.0), B}, {0.75, A}, {std::nextafter(1.0, 0.0), A},
    };
    for (const auto &row : rows) {
        Form1State state = started();
        Spin(state);
        ScriptedRandom random{row.draw, row.draw, row.draw};
        Tick(state, random);
        EXPECT_EQ(state.Image1, row.symbol) << row.draw;
        EXPECT_EQ(state.Image3, row.symbol) << row.draw;
    }
}

// The end tests read the sum in the player's locale.
TEST(SpinningTick, ReadsTheSumInThePlayersLocale) {
    Form1State state = started();
    state.TextBox1 = "0,0";
    Spin(state);
    ScriptedRandom random;
    random.Queue(L, G, A);
    Tick(state, random, NumberLocale{",", ""});
    EXPECT_EQ(state.Label5, (StatusLine{"ВЫ ПРОИГРАЛИ!", true}));

    state.TextBox1 = "1\u00A0000";
    random.Queue(L, G, A);
    Tick(state, random, NumberLocale{",", "\u00A0"});
    EXPECT_EQ(state.Label5, (StatusLine{"ВЫ ВЫИГРАЛИ!", true}));
}

TEST(SettlingTick, StopBeforeTheFirstSpinningTickStillPlaysAGame) {
    Form1State state = started();
    play(state, G, G, G);
    EXPECT_EQ(state.TextBox1, " 109");
    EXPECT_EQ(state.TextBox2, " 1");
}

TEST(SettlingTick, ReseedsOnceBeforeDrawingThreeReels) {
    struct Recorder final : RandomSource {
        std::string log;
        void Reseed() override { log += 'S'; }
        double Draw() override {
            log += 'D';
            return 0.999999999;
        }
    } recorder;
    Form1State state = started();
    Spin(state);
    Stop(state, recorder);
    EXPECT_EQ(recorder.log, "SDDD");
    EXPECT_EQ(state.Image1, A); // the top of [0, 1) is still an apple
    EXPECT_EQ(state.TextBox1, " 109");
}

TEST(Operations, SetTheActionFlagsOfTheirTable) {
    struct Flags {
        bool spin, stop, reset, save;
        int interval;
    };
    const auto flagsOf = [](const Form1State &s) { return Flags{s.Command1, s.Command9, s.MReset, s.MSave, s.Timer1}; };
    const auto expectFlags = [&](const Form1State &s, Flags want, const char *when) {
        const Flags got = flagsOf(s);
        EXPECT_EQ(got.spin, want.spin) << when;
        EXPECT_EQ(got.stop, want.stop) << when;
        EXPECT_EQ(got.reset, want.reset) << when;
        EXPECT_EQ(got.save, want.save) << when;
        EXPECT_EQ(got.interval, want.interval) << when;
    };

    Form1State state = started();
    expectFlags(state, {true, false, true, true, 0}, "start");
    Spin(state);
    expectFlags(state, {false, true, false, true, 100}, "Spin");
    ScriptedRandom random;
    random.Queue(L, G, A);
    random.Queue(L, G, A);
    Tick(state, random);
    expectFlags(state, {false, true, false, true, 100}, "spinning tick");
    Stop(state, random);
    expectFlags(state, {true, false, true, true, 0}, "Stop");

    state.TextBox1 = "1";
    play(state, L, G, A);
    expectFlags(state, {false, false, true, false, 0}, "loss");
    Reset(state);
    expectFlags(state, {true, false, true, true, 0}, "Reset from Over");
}

TEST(Reset, SetsTheCountersBackAndShowsItsMessage) {
    Form1State state = started();
    state.TextBox1 = "not a number";
    state.TextBox2 = " 12";
    state.Text1 = "x";
    state.Text2 = "&H10";
    state.Image2 = Symbol::Banana;
    state.Command1 = false;
    state.MSave = false;
    Reset(state);
    EXPECT_EQ(state.TextBox1, "100");
    EXPECT_EQ(state.TextBox2, "0");
    EXPECT_EQ(state.Text1, "0");
    EXPECT_EQ(state.Text2, "0");
    EXPECT_EQ(state.Label5, (StatusLine{"Сброс", true}));
    EXPECT_TRUE(state.Command1);
    EXPECT_TRUE(state.MSave);
    EXPECT_EQ(state.Image2, Symbol::Banana);
    EXPECT_EQ(state.Timer1, 0);

    // After a Reset the next games count from the plain texts.
    play(state, L, G, A);
    EXPECT_EQ(state.TextBox1, " 99");
    EXPECT_EQ(state.TextBox2, " 1");
    EXPECT_EQ(state.Text1, "0");
}

TEST(WholeGame, PlaysFromOneHundredDownToALoss) {
    Form1State state = started();
    for (int game = 1; game <= 100; ++game)
        play(state, L, G, A);
    EXPECT_EQ(state.TextBox1, " 0");
    EXPECT_EQ(state.TextBox2, " 100");
    EXPECT_EQ(CycleStateOf(state), CycleState::Over);
    EXPECT_EQ(state.Label5, (StatusLine{"ВЫ ПРОИГРАЛИ!", true}));
}

} // namespace
