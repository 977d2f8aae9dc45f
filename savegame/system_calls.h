// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The system calls of the file store, and what their errors mean.
#pragma once

#include "failure.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace fartolet::savegame {

// The system calls that Save and Load make, one virtual function a call so
// that a test can stand in for the system; errors come back through errno.
// Most pass their arguments on as they are. Some are Linux's own or are
// small wrappers: link names an unnamed file through /proc/self/fd, random
// draws from getrandom, names lists a folder, getflags reads the attributes
// of chattr, pause sleeps, and the xattr calls are Linux's.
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
    virtual void pause(unsigned milliseconds);
    // The names in a folder, "." and ".." left out; empty where it cannot be
    // listed.
    virtual std::vector<std::string> names(const char *folder);
    virtual ssize_t flistxattr(int fd, char *names, std::size_t size);
    virtual ssize_t fgetxattr(int fd, const char *name, void *value, std::size_t size);
    virtual int fsetxattr(int fd, const char *name, const void *value, std::size_t size);
    virtual int fremovexattr(int fd, const char *name);
};

// What a system call's error means for the save or the read, as a failure;
// `access` names what a refused permission means at the point of the call.
Failure FailureFrom(int error, Problem access, PreviousSave previous = PreviousSave::None);

// "Not supported here": what a file system without modes, attributes or hard
// links answers. vfat through FUSE answers EPERM or ENOSYS to a chmod or an
// attribute, where everywhere else EPERM is a refusal.
bool Unsupported(int error);

// Where a file system keeps no locks (NFS without its lock daemon).
bool NoLocks(int error);

} // namespace fartolet::savegame
