// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_store.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <variant>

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

namespace {

constexpr int kMaxLinks = 40; // as many as the kernel follows in one path

// `access` names what a refused permission means at the point of the call.
Failure failureFrom(int error, Problem access, PreviousSave previous = PreviousSave::None) {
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
    default: break;
    }
    return {problem, error, previous};
}

std::string directoryOf(const std::string &path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

struct Resolved {
    std::string path;
    bool exists = false;
    struct stat info {};
};

// Follows the links that the file name itself is, as the kernel's
// protected_symlinks rule would: a link in a folder that everyone may write
// to and that carries the sticky bit (/tmp, a shared group folder) is
// followed only when it is the player's own or the folder owner's. Without
// this another user could leave save.sav there as a link to any file of the
// player's. Links among the folders of the path are the kernel's to follow
// when the file is opened, by the same rule.
std::variant<Resolved, Failure> resolve(SystemCalls &calls, const std::string &path, Problem access) {
    Resolved at{path};
    for (int links = 0; links <= kMaxLinks; ++links) {
        if (calls.lstat(at.path.c_str(), &at.info) != 0) {
            if (errno == ENOENT)
                return at; // a file still to be made, perhaps at the end of a link
            return failureFrom(errno, access);
        }
        if (!S_ISLNK(at.info.st_mode)) {
            at.exists = true;
            return at;
        }
        const std::string folder = directoryOf(at.path);
        struct stat shared {};
        if (calls.stat(folder.c_str(), &shared) != 0)
            return failureFrom(errno, access);
        const bool everyonesFolder = (shared.st_mode & S_ISVTX) && (shared.st_mode & S_IWOTH);
        if (everyonesFolder && at.info.st_uid != ::geteuid() && at.info.st_uid != shared.st_uid)
            return Failure{Problem::ForeignLink, EACCES, PreviousSave::None};

        char target[PATH_MAX];
        const ssize_t length = calls.readlink(at.path.c_str(), target, sizeof target);
        if (length < 0)
            return failureFrom(errno, access);
        if (static_cast<std::size_t>(length) >= sizeof target)
            return Failure{Problem::NotFound, ENAMETOOLONG, PreviousSave::None};
        const std::string next(target, static_cast<std::size_t>(length));
        at.path = next.front() == '/' ? next : folder + "/" + next;
    }
    return Failure{Problem::LinkLoop, ELOOP, PreviousSave::None};
}

// The save being written: where it goes, what is there now, and the new
// file on its way.
class Replacement {
public:
    Replacement(SystemCalls &calls, std::string target) : calls_(calls), target_(std::move(target)) {}
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;
    ~Replacement() {
        if (fresh_ >= 0)
            calls_.close(fresh_);
        if (old_ >= 0)
            calls_.close(old_);
        if (named_)
            calls_.unlink(temporary().c_str());
    }

    // Opens the file being replaced for writing, as a plain save in place
    // would: what that open refuses (a write-protected file, a read-only
    // disk), no rename may do either. Its mode is taken here, once.
    std::optional<Failure> openOld() {
        old_ = calls_.open(target_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
        if (old_ < 0)
            return failureFrom(errno, Problem::FileNoAccess, PreviousSave::Unchanged);
        struct stat info {};
        if (calls_.fstat(old_, &info) != 0)
            return failureFrom(errno, Problem::FileNoAccess, PreviousSave::Unchanged);
        if (!S_ISREG(info.st_mode))
            return Failure{Problem::NotAFile, 0, PreviousSave::None};
        mode_ = info.st_mode & 0777;
        return std::nullopt;
    }

    std::optional<Failure> writeAndReplace(std::string_view bytes) {
        const PreviousSave previous = old_ >= 0 ? PreviousSave::Unchanged : PreviousSave::None;
        std::optional<Failure> failure = writeFresh(bytes, true);
        if (failure && failure->error == ENOENT && !named_)
            failure = writeFresh(bytes, false); // no /proc to name the unnamed file through
        if (!failure && calls_.rename(temporary().c_str(), target_.c_str()) != 0)
            failure = failureFrom(errno, Problem::FolderNoAccess);
        if (failure) {
            // A folder that takes no new file still lets a writable save be
            // rewritten where it lies, and so does a sticky folder, where
            // only a file's owner may replace it.
            if (old_ >= 0 && failure->problem == Problem::FolderNoAccess)
                return rewriteInPlace(bytes);
            failure->previous = previous;
            return failure;
        }
        named_ = false;
        return flushFolder();
    }

private:
    std::string temporary() const { return target_ + ".tmp"; }

    // The new file is made without a name where the file system can, so a
    // program killed while writing it leaves nothing behind; it is named only
    // for the rename. Elsewhere it gets the same fixed name from the start.
    // Either way the next save clears what a killed one left under that name.
    std::optional<Failure> writeFresh(std::string_view bytes, bool unnamed) {
        if (fresh_ >= 0) {
            calls_.close(fresh_);
            fresh_ = -1;
        }
        const mode_t mode = old_ >= 0 ? mode_ : 0666; // a new file: the umask applies
        if (unnamed) {
            fresh_ = calls_.open(directoryOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
            if (fresh_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return failureFrom(errno, Problem::FolderNoAccess);
        }
        if (fresh_ < 0) {
            if (const auto failure = clearTemporary())
                return failure;
            fresh_ = calls_.open(temporary().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fresh_ < 0)
                return failureFrom(errno, Problem::FolderNoAccess);
            named_ = true;
        }
        // The umask may have taken bits that the old file had.
        if (old_ >= 0 && calls_.fchmod(fresh_, mode_) != 0)
            return failureFrom(errno, Problem::SystemError);
        if (const auto failure = fill(fresh_, bytes))
            return failure;
        if (!named_) {
            if (const auto failure = clearTemporary())
                return failure;
            if (calls_.link(fresh_, temporary().c_str()) != 0)
                return failureFrom(errno, Problem::FolderNoAccess);
            named_ = true;
        }
        const int fresh = fresh_;
        fresh_ = -1;
        if (calls_.close(fresh) != 0)
            return failureFrom(errno, Problem::SystemError);
        return std::nullopt;
    }

    std::optional<Failure> clearTemporary() {
        if (calls_.unlink(temporary().c_str()) != 0 && errno != ENOENT)
            return failureFrom(errno, Problem::FolderNoAccess);
        return std::nullopt;
    }

    std::optional<Failure> fill(int fd, std::string_view bytes, std::size_t *written = nullptr) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = calls_.pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return failureFrom(n < 0 ? errno : EIO, Problem::SystemError);
            done += static_cast<std::size_t>(n);
            if (written)
                *written = done;
        }
        if (calls_.ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || calls_.fsync(fd) != 0)
            return failureFrom(errno, Problem::SystemError);
        return std::nullopt;
    }

    // Gives up the old-or-new guarantee: a failure or a crash part way
    // leaves the file cut short or with the old save's tail behind the new.
    // Only used where the folder leaves no other way.
    std::optional<Failure> rewriteInPlace(std::string_view bytes) {
        std::size_t written = 0;
        if (auto failure = fill(old_, bytes, &written)) {
            failure->previous = written > 0 ? PreviousSave::Damaged : PreviousSave::Unchanged;
            return failure;
        }
        return std::nullopt;
    }

    // The rename reaches the disk only with its folder. If the folder cannot
    // be flushed the new save is in place, but a power cut may bring back the
    // old one; the player is told so.
    std::optional<Failure> flushFolder() {
        const int folder = calls_.open(directoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
        if (folder < 0 && errno == EACCES)
            return std::nullopt; // a folder the player may write but not list; nothing to flush through
        if (folder < 0)
            return Failure{Problem::NotConfirmed, errno, PreviousSave::Unchanged};
        const bool flushed = calls_.fsync(folder) == 0 || errno == EINVAL;
        const int error = errno;
        calls_.close(folder);
        if (!flushed)
            return Failure{Problem::NotConfirmed, error, PreviousSave::Unchanged};
        return std::nullopt;
    }

    SystemCalls &calls_;
    std::string target_;
    int old_ = -1;
    mode_t mode_ = 0;
    int fresh_ = -1;
    bool named_ = false; // the new file has the temporary name, which must not outlive the save
};

} // namespace

PosixFileStore::PosixFileStore() : PosixFileStore(std::make_unique<SystemCalls>()) {}

PosixFileStore::PosixFileStore(std::unique_ptr<SystemCalls> calls) : calls_(std::move(calls)) {}

std::optional<Failure> PosixFileStore::Replace(const std::string &path, std::string_view bytes) {
    auto resolved = resolve(*calls_, path, Problem::FolderNoAccess);
    if (auto *failure = std::get_if<Failure>(&resolved))
        return *failure;
    const Resolved &target = std::get<Resolved>(resolved);
    if (target.exists && !S_ISREG(target.info.st_mode))
        return Failure{Problem::NotAFile, S_ISDIR(target.info.st_mode) ? EISDIR : 0, PreviousSave::None};

    Replacement replacement(*calls_, target.path);
    if (target.exists)
        if (const auto failure = replacement.openOld())
            return failure;
    return replacement.writeAndReplace(bytes);
}

ReadResult PosixFileStore::ReadHead(const std::string &path, std::size_t maxBytes) {
    ReadResult result;
    auto resolved = resolve(*calls_, path, Problem::FileNoAccess);
    if (auto *failure = std::get_if<Failure>(&resolved)) {
        result.failure = *failure;
        return result;
    }
    const Resolved &target = std::get<Resolved>(resolved);
    if (!target.exists) {
        result.failure = Failure{Problem::NotFound, ENOENT};
        return result;
    }
    // Only a regular file is opened: opening a device can already act (a
    // tape rewinds). The opened file is looked at again below, in case
    // another stands in its place by then; without O_NONBLOCK a pipe put
    // there would hang the game.
    if (!S_ISREG(target.info.st_mode)) {
        result.failure = Failure{Problem::NotAFile, S_ISDIR(target.info.st_mode) ? EISDIR : 0};
        return result;
    }
    const int fd = calls_->open(target.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0) {
        result.failure = failureFrom(errno, Problem::FileNoAccess);
        return result;
    }
    const auto fail = [&](Failure failure) {
        calls_->close(fd);
        result.failure = failure;
        return result;
    };
    struct stat info {};
    if (calls_->fstat(fd, &info) != 0)
        return fail(failureFrom(errno, Problem::FileNoAccess));
    if (!S_ISREG(info.st_mode))
        return fail({Problem::NotAFile, S_ISDIR(info.st_mode) ? EISDIR : 0});

    // A read that a signal interrupts is simply made again.
    const auto readSome = [&](void *into, std::size_t size) {
        ssize_t n = 0;
        do
            n = calls_->read(fd, into, size);
        while (n < 0 && errno == EINTR);
        return n;
    };
    result.bytes.resize(maxBytes);
    std::size_t got = 0;
    while (got < maxBytes) {
        const ssize_t n = readSome(result.bytes.data() + got, maxBytes - got);
        if (n < 0)
            return fail(failureFrom(errno, Problem::FileNoAccess));
        if (n == 0)
            break; // the end of the file
        got += static_cast<std::size_t>(n);
    }
    result.bytes.resize(got);
    // Read to the end, or exactly maxBytes and nothing after them.
    char probe = 0;
    result.wholeFile = got < maxBytes || readSome(&probe, 1) == 0;
    // A failed close has released the descriptor all the same, and what was
    // read may not be all there was.
    if (calls_->close(fd) != 0)
        result.failure = failureFrom(errno, Problem::FileNoAccess);
    return result;
}

} // namespace fartolet::savegame
