// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The file system as the saved game needs it: replace a file whole, or read
// the first bytes of one. Every system call goes through SystemCalls, so that
// a test can make any one of them fail and see what is left behind. The
// parts of a replacement have files of their own: follow_links (where the
// path leads), new_files (the new file's name, its lock, the clean-up) and
// system_calls (the calls, and what their errors mean).
#pragma once

#include "failure.h"
#include "system_calls.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fartolet::savegame {

// With a failure, the bytes and wholeFile mean nothing.
struct ReadResult {
    std::optional<Failure> failure;
    std::string bytes;
    bool wholeFile = false; // false when the file goes on past the bytes read
};

class FileStore {
public:
    virtual ~FileStore() = default;
    // Puts `bytes` in place of the file, all of them or none: the old file
    // stays as it was until the new one is completely written. A failure
    // says what became of the old one (PreviousSave). The one exception is
    // a folder that takes no new file: there the old file is written over,
    // which a crash can leave half done, and the result says so
    // (SavedInPlace).
    virtual std::optional<Failure> Replace(const std::string &path, std::string_view bytes) = 0;
    virtual ReadResult ReadHead(const std::string &path, std::size_t maxBytes) = 0;
};

// The real thing. Save writes the new file beside the old one, under a name
// of its own, flushes it to the disk and renames it over the old one, so a
// failure at any point leaves the old save or the new one, never a mixture,
// and two games saving into one folder at once never meet in one file. The
// new file takes the old one's group, mode, POSIX ACL and user attributes
// where the file system keeps them and the player may give them. Only where
// the folder takes no new file, or lets none replace the old one (chattr
// +a), is the old one rewritten in place, without that guarantee, and never
// when it has other names.
class PosixFileStore final : public FileStore {
public:
    PosixFileStore();
    explicit PosixFileStore(std::unique_ptr<SystemCalls> calls);

    std::optional<Failure> Replace(const std::string &path, std::string_view bytes) override;
    ReadResult ReadHead(const std::string &path, std::size_t maxBytes) override;

private:
    std::unique_ptr<SystemCalls> calls_;
};

} // namespace fartolet::savegame
