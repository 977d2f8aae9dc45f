// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The saved game on disk: the four counter texts, one a line, each line
// ending in CR LF, and nothing else.
#pragma once

#include "failure.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace fartolet::savegame {

// Sum, games, wins, big wins: the texts of TextBox1, TextBox2, Text1, Text2.
using CounterTexts = std::array<std::string, 4>;

// The longest text a field may give, in bytes of UTF-8. The game itself
// writes texts of a few bytes.
inline constexpr std::size_t kMaxTextBytes = 65536;
// The most that Save ever writes, and so the most that Load reads: four such
// texts, each perhaps in quotes and with its CR LF, and one byte more for the
// one text that is kept behind a byte-order mark instead of in quotes (a
// first text with a quote of its own: three bytes for the two of quotes).
inline constexpr std::size_t kMaxReadBytes = 4 * (kMaxTextBytes + 4) + 1;

// The bytes Save writes: each text exactly as it is, then CR LF. A text that
// would not come back as it is, such as one with a comma or a line end in
// it, is put in quotes, so that Load gives back whatever it gave before.
std::string EncodeSaveFile(const CounterTexts &texts);

// Reads the first four fields of a file's first bytes. `wholeFile` tells
// whether `bytes` runs to the end of the file or was cut at kMaxReadBytes.
// Fails with Utf16Text, TooFewFields, TextTooLong or FileTooLarge.
std::variant<CounterTexts, Problem> ParseSaveFile(std::string_view bytes, bool wholeFile);

// Text that is valid UTF-8 is kept as it is; anything else is taken to be
// in Windows-1251, the older single-byte character set of Russian text.
std::string DecodeFieldText(std::string_view bytes);

} // namespace fartolet::savegame
