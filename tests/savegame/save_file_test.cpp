// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "savegame/save_file.h"

#include "game/counters.h"
#include "game/spin_cycle.h"
#include "../game/scripted_random.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

namespace {

using namespace fartolet::savegame;
using fartolet::game::Form1State;
using fartolet::game::Symbol;
using namespace std::string_literals;

CounterTexts textsOf(const Form1State &s) { return {s.TextBox1, s.TextBox2, s.Text1, s.Text2}; }

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values)
        out += static_cast<char>(v);
    return out;
}

TEST(EncodeSaveFile, WritesTheExampleFilesByteForByte) {
    Form1State state;
    fartolet::game::StartUp(state);
    EXPECT_EQ(EncodeSaveFile(textsOf(state)), bytes({0x31, 0x30, 0x30, 0x0D, 0x0A, 0x0D, 0x0A, 0x0D, 0x0A, 0x0D, 0x0A}));

    fartolet::game::Reset(state);
    EXPECT_EQ(EncodeSaveFile(textsOf(state)),
              bytes({0x31, 0x30, 0x30, 0x0D, 0x0A, 0x30, 0x0D, 0x0A, 0x30, 0x0D, 0x0A, 0x30, 0x0D, 0x0A}));

    fartolet::testing::ScriptedRandom random;
    random.Queue(Symbol::Lemon, Symbol::Grapes, Symbol::Apple);
    fartolet::game::Spin(state);
    fartolet::game::Stop(state, random);
    EXPECT_EQ(EncodeSaveFile(textsOf(state)),
              bytes({0x20, 0x39, 0x39, 0x0D, 0x0A, 0x20, 0x31, 0x0D, 0x0A, 0x30, 0x0D, 0x0A, 0x30, 0x0D, 0x0A}));
}

TEST(ParseSaveFile, ReadsFourFields) {
    const struct {
        std::string file;
        CounterTexts texts;
    } cases[] = {
        {"100\r\n\r\n\r\n\r\n", {"100", "", "", ""}},
        {" 99\r\n 1\r\n0\r\n0\r\n", {"99", "1", "0", "0"}},
        {"007\r\n+5\r\n-3\r\n-0\r\n", {"7", "5", "-3", "0"}},
        {"-1\r\n 1000\r\n 12\r\n 3\r\n", {"-1", "1000", "12", "3"}},
        {"a,b,c,d", {"a", "b", "c", "d"}},
        {"\"x, y\",\" 99\",abc,1.5\r\n", {"x, y", "99", "abc", "1.5"}},
        {"\" +007 \"\r\n\" x \"\r\n\"\"\r\n\"1 2\"\r\n", {"7", " x ", "", "1 2"}},
        {"\xEF\xBB\xBF" "500\r\n\xEF\xBB\xBF\r\n3\r\n4\r\n", {"500", "\uFEFF", "3", "4"}},
        {std::string(100000, ' ') + "1\r\n" + std::string(100000, '0') + "2\r\n3\r\n4\r\n", {"1", "2", "3", "4"}},
        {"1\n2\r3\r\n4", {"1", "2", "3", "4"}},
        {"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n", {"1", "2", "3", "4"}},
        {"12  ,  x y  \r\n\r\n   \r\n", {"12", "x y", "", ""}},
        {"\"q\" junk,2\r\n3\r\n4\r\n", {"q", "2", "3", "4"}},
        {"  \"a,b\"  \r\n\"x\"\r2\r\n\"\"\n4", {"a,b", "x", "2", ""}},
        {"\"two\r\nlines\"\r\n2\r\n3\r\n4\r\n", {"two\r\nlines", "2", "3", "4"}},
        // Lines that end in lone CRs, the last one at the very end of the file.
        {"1\r2\r3\r4\r", {"1", "2", "3", "4"}},
        {"123456789012345678901234567890\r\n-000\r\n1 2\r\n+\r\n",
         {"123456789012345678901234567890", "0", "1 2", "+"}},
        {" 1E+15\r\n-.5\r\n&H1F\r\n 1.5\r\n", {"1E+15", "-.5", "&H1F", "1.5"}},
        {"\xD1\xF3\xEC\xEC\xE0\r\n\xB9 1\r\n\xC0\xFF\r\n\x98\r\n", {"Сумма", "№ 1", "Ая", "\uFFFD"}},
        // Windows-1251 that begins with «яю» or «юя», the bytes of a UTF-16 mark.
        {"\xFF\xFE\r\n2\r\n3\r\n4\r\n", {"яю", "2", "3", "4"}},
        {"\xFE\xFF 1\r\n2\r\n3\r\n4\r\n", {"юя 1", "2", "3", "4"}},
        // And a NUL elsewhere, which Windows-1251 may hold like any byte.
        {"\xFF\xFE\r\n\0\r\n3\r\n4\r\n"s, {"яю", "\0"s, "3", "4"}},
        {"\xFE\xFF\r\n2\0\r\n\0\r\n4\r\n"s, {"юя", "2\0"s, "\0"s, "4"}},
        {"Сумма\r\nЁж\r\n€\r\n😀\r\n", {"Сумма", "Ёж", "€", "😀"}},
        {"\0\x01\r\n\x7F\r\n\"\0\"\r\n4\r\n"s, {"\0\x01"s, "\x7F", "\0"s, "4"}},
    };
    for (const auto &c : cases) {
        const auto parsed = ParseSaveFile(c.file, true);
        ASSERT_TRUE(std::holds_alternative<CounterTexts>(parsed)) << c.file.substr(0, 40);
        EXPECT_EQ(std::get<CounterTexts>(parsed), c.texts) << c.file;
    }
    // Four whole fields are enough even where the file goes on past what was read.
    const auto cut = ParseSaveFile("1\r\n2\r\n3\r\n4\r\n5", false);
    ASSERT_TRUE(std::holds_alternative<CounterTexts>(cut));
    EXPECT_EQ(std::get<CounterTexts>(cut), (CounterTexts{"1", "2", "3", "4"}));
}

TEST(ParseSaveFile, RefusesFilesItCannotReadWhole) {
    const std::string rest = "\r\n2\r\n3\r\n4\r\n";
    const struct {
        std::string file;
        bool wholeFile;
        Problem problem;
    } cases[] = {
        {"", true, Problem::TooFewFields},
        {"100", true, Problem::TooFewFields},
        {"100\r\n\r\n\r\n", true, Problem::TooFewFields},
        {"1,2,3", true, Problem::TooFewFields},
        {"\"never closed\r\n2\r\n3\r\n4\r\n", true, Problem::TooFewFields},
        {std::string(kMaxTextBytes + 1, 'x') + rest, true, Problem::TextTooLong},
        {"\"" + std::string(kMaxTextBytes + 1, ' ') + "\"" + rest, true, Problem::TextTooLong},
        // Windows-1251 letters take two bytes each once decoded.
        {std::string(kMaxTextBytes / 2 + 1, '\xC0') + rest, true, Problem::TextTooLong},
        {"1\r\n2\r\n3\r\n" + std::string(1000, '4'), false, Problem::FileTooLarge},
        {std::string(kMaxReadBytes, ' '), false, Problem::FileTooLarge},
        {std::string(kMaxReadBytes, '\0'), false, Problem::FileTooLarge},
        // The read ended just after a field: the others lie beyond it.
        {"1\r\n2\r\n", false, Problem::FileTooLarge},
        // "Unicode" from a text editor: UTF-16 either way round, which would
        // otherwise read as Windows-1251 letters with NULs between them.
        {std::string("\xFF\xFE" "1\0\r\0\n\0" "2\0\r\0\n\0" "3\0\r\0\n\0" "4\0\r\0\n\0", 26), true,
         Problem::Utf16Text},
        {std::string("\xFE\xFF" "\0" "1\0\r\0\n" "\0" "2\0\r\0\n" "\0" "3\0\r\0\n" "\0" "4\0\r\0\n", 26), true,
         Problem::Utf16Text},
        // A first text in Cyrillic: «Сумма», then the line ends.
        {std::string("\xFF\xFE" "\x21\x04\x43\x04\x3C\x04\x3C\x04\x30\x04" "\r\0\n\0" "2\0\r\0\n\0", 22), true,
         Problem::Utf16Text},
    };
    for (const auto &c : cases) {
        const auto parsed = ParseSaveFile(c.file, c.wholeFile);
        ASSERT_TRUE(std::holds_alternative<Problem>(parsed)) << c.file.substr(0, 40);
        EXPECT_EQ(std::get<Problem>(parsed), c.problem) << c.file.substr(0, 40);
    }
}

// The file whose save is the longest there is: a first text of the longest
// length with a byte-order mark and a quote of its own, which Save keeps
// behind a second mark, and three texts of commas, which it quotes.
std::string largestSave() {
    const std::string mark = "\xEF\xBB\xBF";
    const std::string commas = "\"" + std::string(kMaxTextBytes, ',') + "\"\r\n";
    return mark + mark + "\"" + std::string(kMaxTextBytes - mark.size() - 1, 'x') + "\r\n" + commas + commas + commas;
}

TEST(EncodeSaveFile, WritesAtMostWhatLoadReads) {
    const auto parsed = ParseSaveFile(largestSave(), true);
    ASSERT_TRUE(std::holds_alternative<CounterTexts>(parsed));
    EXPECT_EQ(std::get<CounterTexts>(parsed)[0].size(), kMaxTextBytes);
    EXPECT_EQ(EncodeSaveFile(std::get<CounterTexts>(parsed)).size(), kMaxReadBytes);
}

// Whatever Load accepts, Save writes so that Load gives the same four texts.
TEST(ParseSaveFile, GivesTheSameTextsAfterASaveOfWhatItRead) {
    const std::string rest = "\r\n2\r\n3\r\n4\r\n";
    const std::string files[] = {
        "\" 99\"\r\n\" x \"\r\n\"1,5\"\r\n\"a\rb\"\r\n",
        "\xEF\xBB\xBF\xEF\xBB\xBFx\r\n\xEF\xBB\xBF\r\n\"\xEF\xBB\xBFy\"\r\n\" \"\r\n",
        "a\"b\r\n\t1\t\r\n\" .5\"\r\n\" 1E+15\"\r\n",
        "\xEF\xBB\xBF\xEF\xBB\xBF\" 98\"\r\n\xEF\xBB\xBF\" 1\"\r\n3\r\n4\r\n",
        // At the limit of a text, in letters that take two and three bytes once decoded.
        std::string(kMaxTextBytes / 2, '\xC0') + "\r\n" + std::string(kMaxTextBytes / 3, '\x88') + "\r\n\"" +
            std::string(kMaxTextBytes, ',') + "\"\r\n\"" + std::string(kMaxTextBytes - 1, ' ') + "x\"\r\n",
        largestSave(),
    };
    for (const std::string &file : files) {
        const auto first = ParseSaveFile(file, true);
        const std::string saved = EncodeSaveFile(std::get<CounterTexts>(first));
        EXPECT_LE(saved.size(), kMaxReadBytes);
        const auto second = ParseSaveFile(saved, true);
        ASSERT_TRUE(std::holds_alternative<CounterTexts>(second)) << saved.substr(0, 40);
        EXPECT_EQ(std::get<CounterTexts>(second), std::get<CounterTexts>(first)) << file.substr(0, 40);
    }
}

TEST(EncodeSaveFile, KeepsATextWithACommaOrLineEndInOneField) {
    // Also where the comma or the line end comes last, just before the closing quote.
    const CounterTexts loaded{"1,5", "two\r\nlines", "7,", "a\nb\n"};
    EXPECT_EQ(EncodeSaveFile(loaded), "\"1,5\"\r\n\"two\r\nlines\"\r\n\"7,\"\r\n\"a\nb\n\"\r\n");
    const auto parsed = ParseSaveFile(EncodeSaveFile(loaded), true);
    ASSERT_TRUE(std::holds_alternative<CounterTexts>(parsed));
    EXPECT_EQ(std::get<CounterTexts>(parsed), loaded);
}

TEST(ParseSaveFile, GivesBackWhatTheGameWroteLessTheLeadingBlank) {
    const CounterTexts written[] = {
        {"100", "", "", ""},
        {"100", "0", "0", "0"},
        {" 99", " 1", "0", "0"},
        {"-1", " 250", " 20", " 999999999999999"},
    };
    for (const CounterTexts &texts : written) {
        const auto parsed = ParseSaveFile(EncodeSaveFile(texts), true);
        ASSERT_TRUE(std::holds_alternative<CounterTexts>(parsed));
        const CounterTexts &back = std::get<CounterTexts>(parsed);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(back[i], !texts[i].empty() && texts[i][0] == ' ' ? texts[i].substr(1) : texts[i]);
    }
    // Fractions and exponents come only from a loaded game; they come back whole.
    const CounterTexts loaded{" 1E+15", "-.5", " .5", " 1.79769313486232E+308"};
    const auto parsed = ParseSaveFile(EncodeSaveFile(loaded), true);
    ASSERT_TRUE(std::holds_alternative<CounterTexts>(parsed));
    EXPECT_EQ(std::get<CounterTexts>(parsed), loaded);
}

} // namespace

namespace {

using fartolet::savegame::DecodeFieldText;

// Windows-1251 as the C library's iconv decodes it, one byte at a time.
std::string iconvCp1251(unsigned char byte) {
    iconv_t convert = iconv_open("UTF-8", "CP1251");
    if (convert == reinterpret_cast<iconv_t>(-1))
        return "?";
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char *from = in, *to = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    const bool ok = iconv(convert, &from, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(convert);
    return ok ? std::string(out, sizeof out - outLeft) : "\uFFFD"; // 0x98 stands for no character
}

TEST(DecodeFieldText, ReadsWindows1251AsIconvDoes) {
    for (int byte = 0x01; byte <= 0xFF; ++byte) {
        // After "ж", which alone is no valid UTF-8 whatever follows.
        const std::string field = std::string("\xE6") + static_cast<char>(byte);
        EXPECT_EQ(DecodeFieldText(field), "ж" + iconvCp1251(static_cast<unsigned char>(byte))) << byte;
    }
}

// Valid UTF-8 is kept as it is; anything else is read as Windows-1251.
TEST(DecodeFieldText, KnowsTheBoundsOfUtf8) {
    const struct {
        const char *bytes;
        bool valid;
    } rows[] = {
        {"\xC2\x80", true},          {"\xC1\xBF", false},         // the smallest two-byte form; an overlong one
        {"\xE0\xA0\x80", true},      {"\xE0\x9F\xBF", false},     // the smallest three-byte form; an overlong one
        {"\xED\x9F\xBF", true},      {"\xED\xA0\x80", false},     // below the surrogates; the first of them
        {"\xED\xBF\xBF", false},     {"\xEE\x80\x80", true},      // the last surrogate; above them
        {"\xF0\x90\x80\x80", true},  {"\xF0\x8F\xBF\xBF", false}, // the smallest four-byte form; an overlong one
        {"\xF4\x8F\xBF\xBF", true},  {"\xF4\x90\x80\x80", false}, // U+10FFFF; past it
        {"\xF5\x80\x80\x80", false}, {"\xE2\x82", false},         // no such lead byte; cut short
        {"\xE2\x82\xAC", true},      {"\xC3\x28", false},         // the euro sign; a lead byte without its tail
        {"\x7F\xD1\x8F", true},      {"\xDF\xBF\x80", false},     // the last one-byte form before "я"; a lone tail
        {"\xDF\xBF", true},          {"\xEF\xBF\xBF", true},     // the last two-byte form; the last three-byte one
        {"\xF1\x80\x80\x80", true},  {"\xC1\x90\x80\x80", false}, // a four-byte form; no lead byte before three tails
    };
    for (const auto &row : rows)
        EXPECT_EQ(DecodeFieldText(row.bytes) == row.bytes, row.valid) << row.bytes;
}

} // namespace
