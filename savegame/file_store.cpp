#include "file_store.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fartolet::savegame {

namespace {

FileError errorFrom(int error) {
    switch (error) {
    case 0: return {};
    case ENOENT:
    case ENOTDIR: return {FileProblem::NotFound, error};
    case EISDIR:
    case ENXIO:
    case ELOOP: return {FileProblem::NotAFile, error};
    case EACCES:
    case EPERM:
    case EROFS: return {FileProblem::NoAccess, error};
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return {FileProblem::NoSpace, error};
    default: return {FileProblem::Failed, error};
    }
}

// Saving through a symbolic link saves to the file it points at.
std::string resolveLinks(const std::string &path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr)
        return resolved;
    return path;
}

std::string directoryOf(const std::string &path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The mode a new file gets: that of the file it replaces, or the usual one.
mode_t modeFor(const std::string &path) {
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        return old.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

PosixFileStore::PosixFileStore() : PosixFileStore(::write) {}

PosixFileStore::PosixFileStore(WriteCall write) : write_(std::move(write)) {}

FileError PosixFileStore::Replace(const std::string &path, std::string_view bytes) {
    const std::string target = resolveLinks(path);
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return {FileProblem::NotAFile, S_ISDIR(existing.st_mode) ? EISDIR : 0};

    std::string temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return errorFrom(errno);

    const auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return errorFrom(error);
    };

    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write_(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n < 0 ? errno : EIO);
        written += static_cast<std::size_t>(n);
    }
    if (::fchmod(fd, modeFor(target)) != 0 || ::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return errorFrom(error);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return errorFrom(error);
    }
    // The rename itself reaches the disk with its directory; a failure here
    // no longer endangers the old save, which is already replaced.
    const int dir = ::open(directoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

ReadResult PosixFileStore::ReadHead(const std::string &path, std::size_t maxBytes) {
    ReadResult result;
    // Without O_NONBLOCK a pipe put in the file's place would hang the game.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        result.error = errorFrom(errno);
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result.error = {FileProblem::NotAFile, S_ISDIR(info.st_mode) ? EISDIR : 0};
        ::close(fd);
        return result;
    }

    result.bytes.resize(maxBytes);
    std::size_t got = 0;
    while (got < maxBytes) {
        const ssize_t n = ::read(fd, result.bytes.data() + got, maxBytes - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.error = errorFrom(errno);
            ::close(fd);
            result.bytes.clear();
            return result;
        }
        if (n == 0) {
            result.wholeFile = true;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    result.bytes.resize(got);
    if (!result.wholeFile) {
        // Exactly maxBytes read: the file may end right there.
        char probe = 0;
        result.wholeFile = ::read(fd, &probe, 1) == 0;
    }
    ::close(fd);
    return result;
}

} // namespace fartolet::savegame
