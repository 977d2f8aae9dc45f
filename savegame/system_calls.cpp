// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "system_calls.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

namespace fartolet::savegame {

int SystemCalls::open(const char *path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int SystemCalls::lstat(const char *path, struct stat *info) { return ::lstat(path, info); }
int SystemCalls::stat(const char *path, struct stat *info) { return ::stat(path, info); }
int SystemCalls::fstat(int fd, struct stat *info) { return ::fstat(fd, info); }
ssize_t SystemCalls::readlink(const char *path, char *buffer, std::size_t size) {
    return ::readlink(path, buffer, size);
}
ssize_t SystemCalls::read(int fd, void *data, std::size_t size) { return ::read(fd, data, size); }
ssize_t SystemCalls::pwrite(int fd, const void *data, std::size_t size, off_t offset) {
    return ::pwrite(fd, data, size, offset);
}
int SystemCalls::ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int SystemCalls::fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int SystemCalls::fchown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }
int SystemCalls::fsync(int fd) { return ::fsync(fd); }
int SystemCalls::link(int fd, const char *path) {
    // Naming a file by its descriptor needs a capability; through /proc it
    // needs none.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW);
}
int SystemCalls::rename(const char *from, const char *to) { return ::rename(from, to); }
int SystemCalls::unlink(const char *path) { return ::unlink(path); }
int SystemCalls::close(int fd) { return ::close(fd); }
int SystemCalls::dup(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }
int SystemCalls::flock(int fd, int operation) { return ::flock(fd, operation); }
int SystemCalls::getflags(const char *path, int *flags) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int result = ::ioctl(fd, FS_IOC_GETFLAGS, flags);
    const int error = errno;
    ::close(fd);
    errno = error;
    return result;
}
uid_t SystemCalls::geteuid() { return ::geteuid(); }
std::uint32_t SystemCalls::random() {
    std::uint32_t value = 0;
    if (::getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
        // Only unpredictable enough to keep two saves apart; a name in use
        // is tried again anyway.
        static std::uint32_t fallback = static_cast<std::uint32_t>(::getpid()) * 2654435761u;
        fallback = (fallback * 1664525u + 1013904223u) ^ static_cast<std::uint32_t>(::time(nullptr));
        value = fallback;
    }
    return value;
}
std::time_t SystemCalls::now() { return ::time(nullptr); }
void SystemCalls::pause(unsigned milliseconds) {
    struct timespec left = {static_cast<time_t>(milliseconds / 1000),
                            static_cast<long>(milliseconds % 1000) * 1'000'000};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}
std::vector<std::string> SystemCalls::names(const char *folder) {
    std::vector<std::string> found;
    DIR *listing = ::opendir(folder);
    if (listing == nullptr)
        return found;
    while (const dirent *entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            found.push_back(name);
    }
    ::closedir(listing);
    return found;
}
ssize_t SystemCalls::flistxattr(int fd, char *names, std::size_t size) { return ::flistxattr(fd, names, size); }
ssize_t SystemCalls::fgetxattr(int fd, const char *name, void *value, std::size_t size) {
    return ::fgetxattr(fd, name, value, size);
}
int SystemCalls::fsetxattr(int fd, const char *name, const void *value, std::size_t size) {
    return ::fsetxattr(fd, name, value, size, 0);
}
int SystemCalls::fremovexattr(int fd, const char *name) { return ::fremovexattr(fd, name); }

Failure FailureFrom(int error, Problem access, PreviousSave previous) {
    Problem problem = Problem::SystemError;
    switch (error) {
    case ENOENT:
    case ENOTDIR: problem = Problem::NotFound; break;
    case EISDIR:
    case ENXIO: problem = Problem::NotAFile; break;
    case ELOOP: problem = Problem::LinkLoop; break;
    case EACCES:
    case EPERM: problem = access; break;
    case EROFS: problem = Problem::ReadOnlyDisk; break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: problem = Problem::NoSpace; break;
    case EMFILE:
    case ENFILE: problem = Problem::TooManyFiles; break;
    default: break;
    }
    return {problem, error, previous};
}

bool Unsupported(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS || error == EPERM;
}

bool NoLocks(int error) { return error == ENOLCK || Unsupported(error); }

} // namespace fartolet::savegame
