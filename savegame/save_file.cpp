// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "save_file.h"

#include <cstdint>

// How a field is read, where the format leaves a choice:
//
// * A byte-order mark at the start of the file, as some editors write it, is
//   no part of the first field.
// * An unquoted field loses the blanks at its end as well as those ahead of
//   it, so "12  ," reads as "12".
// * CR LF, a lone CR and a lone LF each end a line, whichever editor saved it.
// * Behind the closing quote of a quoted field everything up to the next
//   comma or line end is skipped. A quote that is never closed runs to the
//   end of the file.
// * A field that is a whole decimal number, of any length, quoted or not,
//   gives its digits without blanks, leading zeros or plus sign ("007" gives
//   "7", "-0" gives "0"), so that no digit of a long number is lost.
//   Fractions, exponents and the "&H" and "&O" forms are given as they
//   stand: the game reads them as the same numbers either way. Any other
//   quoted field keeps its blanks.
// * The characters of a field are decoded by DecodeFieldText; Save writes
//   UTF-8, the system's character set, so a text comes back as it was shown.
// * A text may be at most kMaxTextBytes long once decoded, so that whatever
//   Load accepts, Save writes a file that Load accepts again.

namespace fartolet::savegame {

namespace {

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isWholeDecimal(std::string_view s) {
    if (!s.empty() && (s[0] == '+' || s[0] == '-'))
        s.remove_prefix(1);
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// "007" gives "7", "+5" gives "5", "-000" gives "0".
std::string plainNumber(std::string_view s) {
    const bool negative = s[0] == '-';
    if (s[0] == '+' || s[0] == '-')
        s.remove_prefix(1);
    const std::size_t first = s.find_first_not_of('0');
    if (first == std::string_view::npos)
        return "0";
    return (negative ? "-" : "") + std::string(s.substr(first));
}

std::string_view trimBlanks(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

class FieldReader {
public:
    FieldReader(std::string_view bytes, bool wholeFile) : bytes_(bytes), wholeFile_(wholeFile) {}

    bool atEnd() const { return at_ >= bytes_.size(); }

    // Reads one field, or tells why there is none.
    std::variant<std::string, Problem> next() {
        // Where the read stopped short of the file's end, the fields that
        // are missing may lie beyond it.
        if (atEnd())
            return wholeFile_ ? Problem::TooFewFields : Problem::FileTooLarge;
        while (!atEnd() && bytes_[at_] == ' ')
            ++at_;

        std::string_view raw;
        bool quoted = false;
        if (!atEnd() && bytes_[at_] == '"') {
            quoted = true;
            const std::size_t close = bytes_.find('"', at_ + 1);
            const std::size_t end = close == std::string_view::npos ? bytes_.size() : close;
            raw = bytes_.substr(at_ + 1, end - at_ - 1);
            at_ = close == std::string_view::npos ? bytes_.size() : close + 1;
            while (!atEnd() && bytes_[at_] != ',' && !isLineEnd(bytes_[at_]))
                ++at_;
        } else {
            const std::size_t from = at_;
            while (!atEnd() && bytes_[at_] != ',' && !isLineEnd(bytes_[at_]))
                ++at_;
            raw = trimBlanks(bytes_.substr(from, at_ - from));
        }
        // A field that ran into the cut may go on further than was read.
        if (!consumeTerminator() && !wholeFile_)
            return Problem::FileTooLarge;

        const std::string_view number = quoted ? trimBlanks(raw) : raw;
        std::string text = isWholeDecimal(number) ? plainNumber(number) : DecodeFieldText(raw);
        if (text.size() > kMaxTextBytes)
            return Problem::TextTooLong;
        return text;
    }

private:
    bool consumeTerminator() {
        if (atEnd())
            return false;
        if (bytes_[at_] == '\r' && at_ + 1 < bytes_.size() && bytes_[at_ + 1] == '\n')
            ++at_;
        ++at_;
        return true;
    }

    std::string_view bytes_;
    bool wholeFile_;
    std::size_t at_ = 0;
};

std::string_view withoutByteOrderMark(std::string_view bytes) {
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        bytes.remove_prefix(kByteOrderMark.size());
    return bytes;
}

// Whether Load gives `text` back from the line `text` CR LF, as the first
// line of a file or a later one.
bool readsBackAsItself(const std::string &text, bool firstLine) {
    const std::string line = text + "\r\n";
    FieldReader reader(firstLine ? withoutByteOrderMark(line) : std::string_view(line), true);
    const auto field = reader.next();
    const auto *back = std::get_if<std::string>(&field);
    return back && *back == text && reader.atEnd();
}

// What the game writes itself: a whole number behind its sign slot, such as
// " 99". Load gives it back without the blank, as the same number.
bool isSignSlotNumber(std::string_view text) {
    return text.size() > 1 && text[0] == ' ' && text.substr(1).find_first_not_of("0123456789") == std::string_view::npos;
}

// Windows-1251 from 0x80 to 0xBF; 0xC0 to 0xFF are А to я in order.
constexpr std::uint16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

bool isValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<std::uint8_t>(s[i]);
        std::size_t length = 0;
        std::uint32_t point = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            point = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            point = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            point = c & 0x07;
        } else {
            return false;
        }
        if (i + length > s.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(s[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            point = point << 6 | (next & 0x3F);
        }
        // No overlong forms, no surrogates, nothing past U+10FFFF.
        if ((length == 3 && point < 0x800) || (length == 4 && (point < 0x10000 || point > 0x10FFFF)) ||
            (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// The UTF-8 of a letter from the upper half of Windows-1251, which lies
// wholly between U+0080 and U+FFFF.
void appendUtf8(std::string &out, std::uint32_t point) {
    if (point < 0x800) {
        out += static_cast<char>(0xC0 | point >> 6);
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | point >> 12);
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

} // namespace

std::string EncodeSaveFile(const CounterTexts &texts) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string &text = texts[i];
        const bool firstLine = i == 0;
        // Only a loaded file can bring a text that would not come back bare:
        // one with a comma or a line end in it, with blanks at its ends, or
        // with a byte-order mark in front. Quotes keep it whole; a text with
        // a quote of its own, which Load gives only from an unquoted field,
        // can at worst have a mark in front, and keeps it behind one more.
        std::string line = text;
        if (!isSignSlotNumber(text) && !readsBackAsItself(text, firstLine)) {
            if (text.find('"') == std::string::npos)
                line = '"' + text + '"';
            else if (firstLine)
                line = std::string(kByteOrderMark) + text;
        }
        out += line + "\r\n";
    }
    return out;
}

namespace {

// Whether `bytes` are UTF-16 text, as a text editor's "Unicode" is: a
// byte-order mark, either way round, then either a first character that is
// ASCII or a line end anywhere, each as UTF-16 writes it, with a NUL in the
// place that the mark tells. Save writes UTF-8, where neither byte of the
// mark can occur; in Windows-1251 the same two bytes are «яю» or «юя», and a
// NUL elsewhere in such a file does not make it UTF-16.
bool isUtf16(std::string_view bytes) {
    const bool little = bytes.substr(0, 2) == "\xFF\xFE";
    if (!little && bytes.substr(0, 2) != "\xFE\xFF")
        return false;
    // The byte of each code unit that is NUL for ASCII, and the other.
    const std::size_t high = little ? 1 : 0;
    const std::size_t low = 1 - high;
    for (std::size_t at = 2; at + 1 < bytes.size(); at += 2) {
        const bool ascii = bytes[at + high] == '\0' && bytes[at + low] != '\0';
        if (ascii && (at == 2 || bytes[at + low] == '\n'))
            return true;
    }
    return false;
}

} // namespace

std::variant<CounterTexts, Problem> ParseSaveFile(std::string_view bytes, bool wholeFile) {
    if (isUtf16(bytes))
        return Problem::Utf16Text;
    FieldReader reader(withoutByteOrderMark(bytes), wholeFile);
    CounterTexts texts;
    for (std::string &text : texts) {
        auto field = reader.next();
        if (const auto *problem = std::get_if<Problem>(&field))
            return *problem;
        text = std::move(std::get<std::string>(field));
    }
    return texts;
}

std::string DecodeFieldText(std::string_view bytes) {
    if (isValidUtf8(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        const auto c = static_cast<std::uint8_t>(ch);
        if (c < 0x80)
            out += ch;
        else if (c < 0xC0)
            appendUtf8(out, kCp1251High[c - 0x80]);
        else
            appendUtf8(out, 0x0410 + (c - 0xC0));
    }
    return out;
}

} // namespace fartolet::savegame
