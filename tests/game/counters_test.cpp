// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/counters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace {

using fartolet::game::AddToCounter;
using fartolet::game::LenientNumber;
using fartolet::game::NumberLocale;
using fartolet::game::NumberText;
using fartolet::game::StrictNumber;
using fartolet::game::TypeMismatch;

constexpr double kLargest = std::numeric_limits<double>::max();

struct Reading {
    std::string text;
    double value;
};

TEST(LenientNumber, ReadsTheNumberThatBeginsTheText) {
    const Reading cases[] = {
        {"", 0},          {"100", 100},       {" 99", 99},      {"-1", -1},       {"0", 0},
        {"abc", 0},       {"12abc", 12},      {" 1 2", 12},     {"1.5", 1.5},     {"1,5", 1},
        {"&H1F", 31},     {"1E3", 1000},      {"\t4\n2", 42},   {"+7", 7},        {".5", 0.5},
        {"-.5", -0.5},    {"5.", 5},          {"1.5.3", 1.5},   {"1E", 1},        {"1E+", 1},
        {"2e-1", 0.2},    {"&o17", 15},       {"&O8", 0},       {"&H", 0},        {"&HfFzz", 255},
        {"-&H1", 0},      {"+", 0},           {".", 0},         {"\r5", 0},       {" 1E+15", 1e15},
        {"&HFFFF", 65535}, {"1 000 000", 1e6}, {"0012", 12},    {"--1", 0},       {"1e-400", 0},
        // Radix forms are unsigned and of any length, in either case.
        {"&H10000", 65536}, {"&hff", 255},   {"&o777", 511},   {"&HFFFFFFFFFFFFFFFF", 18446744073709551615.0},
        {"&Ha", 10},        {"&HA", 10},     {"&H1!", 1},      {"&H1@", 1},      {"&H1", 1},
        {"&O1", 1},         {"&o8", 0},      {"&O7z", 7},      {"1E3x", 1000},   {"2e2.5", 200},
        {"3e-1e1", 0.3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LenientNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(LenientNumber, SaturatesBeyondTheDoubleRange) {
    const Reading cases[] = {
        {"1E400", kLargest},
        {"-1E400", -kLargest},
        {"1E999999999999999999999", kLargest},
        {std::string(400, '9'), kLargest},
        {"&H" + std::string(300, 'F'), kLargest},
        {"0.000E99999", 0},
        {"." + std::string(400, '0') + "1", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LenientNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(StrictNumber, ReadsNumbersWithBlanksAround) {
    const Reading cases[] = {
        {" 0", 0},   {"100", 100}, {" 999", 999},   {"-1", -1},      {" 1E+15", 1e15},
        {" .5", .5}, {"-.5", -.5}, {"&H1F ", 31},  {"  +3  ", 3},   {"1e3", 1000},
        {"5.", 5},   {"&o7", 7},   {"007", 7},      {"1E400", kLargest},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StrictNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(StrictNumber, FailsOnAnythingElse) {
    for (const char *text : {"", " ", "abc", "12abc", "1 2", "1E", "+", ".", "&H", "&HG", "-&H1", "\t1", "1,5",
                             "(1)", "1-", "$1", "1..2", "--1"}) {
        EXPECT_THROW(StrictNumber(text), TypeMismatch) << '"' << text << '"';
    }
}

TEST(StrictNumber, FollowsTheLocaleButKeepsThePeriod) {
    const NumberLocale russian{",", "\u00A0"};
    const NumberLocale english{".", ","};
    // The period and the locale's decimal separator are tried before its
    // group separator, so grouping with either reads as a decimal point:
    // " 1.5" never reads as fifteen.
    const NumberLocale german{",", "."};
    const NumberLocale commaBoth{",", ","};
    const struct {
        const char *text;
        const NumberLocale &locale;
        std::optional<double> value; // none: no number
    } cases[] = {
        {"1,5", russian, 1.5},
        {" .5", russian, 0.5},
        {"1\u00A0000", russian, 1000},
        {"1\u00A0000,25", russian, 1000.25},
        {"\u00A01", russian, std::nullopt},
        {"1\u00A0", russian, std::nullopt},
        {"1,000", english, 1000},
        {"1,000.5", english, 1000.5},
        {",1", english, std::nullopt},
        {" 1.5", german, 1.5},
        {"1,5", german, 1.5},
        {"1.000.000", german, std::nullopt},
        {"1,5", commaBoth, 1.5},
    };
    for (const auto &c : cases) {
        if (c.value)
            EXPECT_EQ(StrictNumber(c.text, c.locale), *c.value) << '"' << c.text << '"';
        else
            EXPECT_THROW(StrictNumber(c.text, c.locale), TypeMismatch) << '"' << c.text << '"';
    }
}

TEST(NumberText, WritesTheSignSlotAndFifteenDigits) {
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {99, " 99"},
        {0, " 0"},
        {-0.0, " 0"},
        {-1, "-1"},
        {0.5, " .5"},
        {-0.5, "-.5"},
        {1e15, " 1E+15"},
        {1000, " 1000"},
        {998, " 998"},
        {1.25, " 1.25"},
        {999999999999999, " 999999999999999"},
        {-999999999999999, "-999999999999999"},
        {1234567890123456, " 1.23456789012346E+15"},
        {999999999999999.9, " 1E+15"},
        {1.5e300, " 1.5E+300"},
        {0.1 + 0.2, " .3"},
        {2.0 / 3.0, " .666666666666667"},
        {0.0001, " .0001"},
        {0.00001, " 1E-05"},
        {-1.5e-7, "-1.5E-07"},
        {1e-300, " 1E-300"},
        {kLargest, " 1.79769313486232E+308"},
        {std::numeric_limits<double>::infinity(), " 1.79769313486232E+308"},
        {-std::numeric_limits<double>::infinity(), "-1.79769313486232E+308"},
        {std::nan(""), " 0"},
        // A tie in the fifteenth digit goes to the even digit.
        {100000000000000.5, " 100000000000000"},
        {100000000000001.5, " 100000000000002"},
        {12345678901234.25, " 12345678901234.2"},
        {12345678901234.75, " 12345678901234.8"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

TEST(NumberText, WholeNumbersReadBackThroughBothReadings) {
    std::vector<double> values{0, 1, -1, 9, 10, 99, 100, 999, 1000, 1e14, 1e15 - 1, -(1e15 - 1)};
    std::mt19937_64 engine(20261222);
    std::uniform_int_distribution<long long> anyWhole(-999'999'999'999'999, 999'999'999'999'999);
    for (int i = 0; i < 20000; ++i)
        values.push_back(static_cast<double>(anyWhole(engine)));
    for (const double v : values) {
        const std::string text = NumberText(v);
        ASSERT_EQ(LenientNumber(text), v) << text;
        ASSERT_EQ(StrictNumber(text), v) << text;
        ASSERT_EQ(StrictNumber(text, {",", "\u00A0"}), v) << text;
    }
}

TEST(NumberText, LargestDoubleReadsBackAsItself) {
    for (const double v : {kLargest, -kLargest}) {
        EXPECT_EQ(LenientNumber(NumberText(v)), v);
        EXPECT_EQ(StrictNumber(NumberText(v)), v);
    }
}

TEST(AddToCounter, ReadsLenientlyAndWritesWithTheSignSlot) {
    const struct {
        const char *before;
        int amount;
        const char *after;
    } cases[] = {
        {"", 1, " 1"},           {"100", -1, " 99"},   {" 99", -1, " 98"},    {"0", -1, "-1"},
        {"abc", -1, "-1"},       {" 991", 9, " 1000"}, {"12abc", 10, " 22"},  {"&H10", 20, " 36"},
        {"1E400", 20, " 1.79769313486232E+308"},       {"-1E400", -1, "-1.79769313486232E+308"},
        // Beyond 2^24 only double precision still counts in ones.
        {"16777217", 1, " 16777218"},
    };
    for (const auto &c : cases) {
        std::string counter = c.before;
        AddToCounter(counter, c.amount);
        EXPECT_EQ(counter, c.after) << '"' << c.before << "\" " << c.amount;
    }
}

TEST(AddToCounter, ThreeGamesFromTheStart) {
    std::string sum = "100";
    for (const char *expected : {" 99", " 98", " 97"}) {
        AddToCounter(sum, -1);
        EXPECT_EQ(sum, expected);
    }
}

} // namespace
