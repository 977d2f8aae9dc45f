#include "savegame/save_file.h"

#include "game/counters.h"
#include "game/spin_cycle.h"
#include "../game/scripted_random.h"

#include <gtest/gtest.h>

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
        {"\"x, y\",\" 99\",abc,1.5\r\n", {"x, y", " 99", "abc", "1.5"}},
        {"1\n2\r3\r\n4", {"1", "2", "3", "4"}},
        {"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n", {"1", "2", "3", "4"}},
        {"12  ,  x y  \r\n\r\n   \r\n", {"12", "x y", "", ""}},
        {"\"q\" junk,2\r\n3\r\n4\r\n", {"q", "2", "3", "4"}},
        {"\"two\r\nlines\"\r\n2\r\n3\r\n4\r\n", {"two\r\nlines", "2", "3", "4"}},
        {"123456789012345678901234567890\r\n-000\r\n1 2\r\n+\r\n",
         {"123456789012345678901234567890", "0", "1 2", "+"}},
        {" 1E+15\r\n-.5\r\n&H1F\r\n 1.5\r\n", {"1E+15", "-.5", "&H1F", "1.5"}},
        {"\xD1\xF3\xEC\xEC\xE0\r\n\xB9 1\r\n\xC0\xFF\r\n\x98\r\n", {"Сумма", "№ 1", "Ая", "\uFFFD"}},
        {"Сумма\r\nЁж\r\n€\r\n😀\r\n", {"Сумма", "Ёж", "€", "😀"}},
        {"\0\x01\r\n\x7F\r\n\"\0\"\r\n4\r\n"s, {"\0\x01"s, "\x7F", "\0"s, "4"}},
    };
    for (const auto &c : cases) {
        const auto parsed = ParseSaveFile(c.file, true);
        ASSERT_TRUE(std::holds_alternative<CounterTexts>(parsed)) << c.file;
        EXPECT_EQ(std::get<CounterTexts>(parsed), c.texts) << c.file;
    }
}

TEST(ParseSaveFile, RefusesFilesItCannotReadWhole) {
    const struct {
        std::string file;
        bool wholeFile;
        ParseError error;
    } cases[] = {
        {"", true, ParseError::TooFewFields},
        {"100", true, ParseError::TooFewFields},
        {"100\r\n\r\n\r\n", true, ParseError::TooFewFields},
        {"1,2,3", true, ParseError::TooFewFields},
        {"\"never closed\r\n2\r\n3\r\n4\r\n", true, ParseError::TooFewFields},
        {std::string(kMaxFieldBytes + 1, 'x') + "\r\n2\r\n3\r\n4\r\n", true, ParseError::FieldTooLong},
        {std::string(kMaxFieldBytes + 1, ' ') + "1\r\n2\r\n3\r\n4\r\n", true, ParseError::FieldTooLong},
        {"1\r\n2\r\n3\r\n" + std::string(1000, '4'), false, ParseError::FieldTooLong},
        {std::string(kMaxReadBytes, '\0'), false, ParseError::FieldTooLong},
    };
    for (const auto &c : cases) {
        const auto parsed = ParseSaveFile(c.file, c.wholeFile);
        ASSERT_TRUE(std::holds_alternative<ParseError>(parsed)) << c.file.substr(0, 40);
        EXPECT_EQ(std::get<ParseError>(parsed), c.error) << c.file.substr(0, 40);
    }
    // A long field within its share is fine.
    const auto parsed = ParseSaveFile(std::string(kMaxFieldBytes - 2, '7') + "\r\n\r\n\r\n\r\n", true);
    ASSERT_TRUE(std::holds_alternative<CounterTexts>(parsed));
    EXPECT_EQ(std::get<CounterTexts>(parsed)[0].size(), kMaxFieldBytes - 2);
}

TEST(EncodeSaveFile, KeepsATextWithACommaOrLineEndInOneField) {
    const CounterTexts loaded{"1,5", "two\r\nlines", "7", "a\nb"};
    EXPECT_EQ(EncodeSaveFile(loaded), "\"1,5\"\r\n\"two\r\nlines\"\r\n7\r\n\"a\nb\"\r\n");
    const auto parsed = ParseSaveFile(EncodeSaveFile(loaded), true);
    ASSERT_TRUE(std::holds_alternative<CounterTexts>(parsed));
    EXPECT_EQ(std::get<CounterTexts>(parsed), loaded);
}

TEST(ParseSaveFile, GivesBackWhatTheGameWroteLessTheLeadingBlank) {
    const CounterTexts written[] = {
        {"100", "", "", ""},
        {"100", "0", "0", "0"},
        {" 99", " 1", "0", "0"},
        {"-1", " 250", " 20", " 3"},
        {" 1E+15", " 999999999999999", "-.5", " 1.79769313486232E+308"},
    };
    for (const CounterTexts &texts : written) {
        const auto parsed = ParseSaveFile(EncodeSaveFile(texts), true);
        ASSERT_TRUE(std::holds_alternative<CounterTexts>(parsed));
        const CounterTexts &back = std::get<CounterTexts>(parsed);
        for (std::size_t i = 0; i < 4; ++i) {
            const std::string expected = !texts[i].empty() && texts[i][0] == ' ' ? texts[i].substr(1) : texts[i];
            EXPECT_EQ(back[i], expected);
            EXPECT_EQ(fartolet::game::LenientNumber(back[i]), fartolet::game::LenientNumber(texts[i]));
        }
    }
}

} // namespace
