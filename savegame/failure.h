// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Everything that can keep Save or Load from doing its work, as one
// vocabulary for the file system, the file's contents and the messages.
#pragma once

namespace fartolet::savegame {

enum class Problem {
    NotFound,       // no such file, or a link that leads nowhere
    NotAFile,       // a directory, a device, a pipe ...
    LinkLoop,       // links that lead round in a circle, or too many of them
    ForeignLink,    // another user's link in a folder that others may write to
    FolderNoAccess, // no right to create a file in the folder, or to enter it
    FileNoAccess,   // the file is write-protected (Save) or unreadable (Load)
    ReadOnlyDisk,   // the file system is mounted read-only
    NoSpace,        // the disk or the quota is full
    SystemError,    // any other error of the system
    TooFewFields,   // the file ends before its fourth field
    TextTooLong,    // a field gives a text longer than kMaxTextBytes
    FileTooLarge,   // the first four fields do not end within kMaxReadBytes
    Utf16Text,      // the file is UTF-16, as editors save "Unicode" text
    NotConfirmed,   // the new save is in place, but the disk did not confirm it
    SavedInPlace,   // the new save is in place, written over the old file, not proof against a crash
    OtherNames,     // the file has other names (hard links), and only a rewrite in place was left
    ForeignFile,    // the file is another user's (owner), who alone may change or replace it
    FileImmutable,  // the file carries the immutable or append-only attribute (chattr +i, +a)
    LinkSwapped,    // a link took the file's place between the look at it and the open
    TooManyFiles,   // the program or the system has too many files open
    NoFreeName,     // no name for the new file was free beside the save
};

// What became of the save that was there before a failed Save.
enum class PreviousSave {
    None,      // there was none
    Unchanged, // it is still there, byte for byte
    Damaged,   // it was being rewritten in place and may be cut short
};

struct Failure {
    Problem problem = Problem::SystemError;
    int error = 0; // errno, where the system gave one
    PreviousSave previous = PreviousSave::Unchanged;
    unsigned owner = 0; // the file's owner, for ForeignFile

    friend bool operator==(const Failure &, const Failure &) = default;
};

} // namespace fartolet::savegame
