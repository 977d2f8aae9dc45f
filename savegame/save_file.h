// The saved game on disk: the four counter texts, one a line, each line
// ending in CR LF, and nothing else.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace fartolet::savegame {

// Sum, games, wins, big wins: the texts of TextBox1, TextBox2, Text1, Text2.
using CounterTexts = std::array<std::string, 4>;

// A field may take this many bytes of the file, with the blanks ahead of it,
// its quotes and the comma or line end behind it. The game itself writes
// fields of a few bytes; a file is never read further than four such fields.
inline constexpr std::size_t kMaxFieldBytes = 65536;
// One byte more, so that the LF of a last CR LF is seen even then.
inline constexpr std::size_t kMaxReadBytes = 4 * kMaxFieldBytes + 1;

// The bytes Save writes: each text exactly as it is, then CR LF. A text
// with a comma or a line end in it is put in quotes.
std::string EncodeSaveFile(const CounterTexts &texts);

enum class ParseError { TooFewFields, FieldTooLong };

// Reads the first four fields of a file's first bytes. `wholeFile` tells
// whether `bytes` runs to the end of the file or was cut at kMaxReadBytes.
std::variant<CounterTexts, ParseError> ParseSaveFile(std::string_view bytes, bool wholeFile);

// Text that is valid UTF-8 is kept as it is; anything else is taken to be
// in Windows-1251, the older single-byte character set of Russian text.
std::string DecodeFieldText(std::string_view bytes);

} // namespace fartolet::savegame
