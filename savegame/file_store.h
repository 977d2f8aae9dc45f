// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The file system as the saved game needs it: replace a file whole, or read
// the first bytes of one. Every system call goes through SystemCalls, so that
// a test can make any one of them fail and see what is left behind.
#pragma once

#include "failure.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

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

// The system calls that Save and Load make, one virtual function a call so
// that a test can stand in for the system; errors come back through errno.
// Most pass their arguments on as they are. Some are Linux's own or are
// small wrappers: link names an unnamed file through /proc/self/fd, random
// draws from getrandom, names lists a folder, getflags reads the attributes
// of chattr, and the xattr calls are Linux's.
class SystemCalls {
public:
    virtual ~SystemCalls() = default;
    virtual int open(const char *path, int flags, mode_t mode);
    virtual int lstat(const char *path, struct stat *info);
    virtual int stat(const char *path, struct stat *info);
    virtual int fstat(int fd, struct stat *info);
    virtual ssize_t readlink(const char *path, char *buffer, std::size_t size);
    virtual ssize_t read(int fd, void *data, std::size_t size);
    virtual ssize_t pwrite(int fd, const void *data, std::size_t size, off_t offset);
    virtual int ftruncate(int fd, off_t length);
    virtual int fchmod(int fd, mode_t mode);
    virtual int fchown(int fd, uid_t owner, gid_t group);
    virtual int fsync(int fd);
    // Gives an unnamed file (opened with O_TMPFILE) the name `path`.
    virtual int link(int fd, const char *path);
    virtual int rename(const char *from, const char *to);
    virtual int unlink(const char *path);
    virtual int close(int fd);
    virtual int dup(int fd);
    virtual int flock(int fd, int operation);
    // The attributes of a file or folder, as chattr sets them
    // (FS_IOC_GETFLAGS on the path, opened for the call alone).
    virtual int getflags(const char *path, int *flags);
    virtual uid_t geteuid();
    // A random number, for the names of new files.
    virtual std::uint32_t random();
    virtual std::time_t now();
    // The names in a folder, "." and ".." left out; empty where it cannot be
    // listed.
    virtual std::vector<std::string> names(const char *folder);
    virtual ssize_t flistxattr(int fd, char *names, std::size_t size);
    virtual ssize_t fgetxattr(int fd, const char *name, void *value, std::size_t size);
    virtual int fsetxattr(int fd, const char *name, const void *value, std::size_t size);
    virtual int fremovexattr(int fd, const char *name);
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
