// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_store.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/xattr.h>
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

namespace {

constexpr int kMaxLinks = 40; // as many as the kernel follows in one path
constexpr const char *kAccessAcl = "system.posix_acl_access";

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
    case EMFILE:
    case ENFILE: problem = Problem::TooManyFiles; break;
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

// Whether anyone but the player may write into a folder: its group or
// everyone may (a POSIX ACL that lets another user write shows in the
// group's bits, as its mask), or it belongs to another user, who may give
// himself the right. Root may write anywhere and counts as nobody else.
bool othersMayWrite(const struct stat &folder, uid_t player) {
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0 || (folder.st_uid != player && folder.st_uid != 0);
}

// Follows the links that the file name itself is. A link of another user's
// (root's aside) is never followed where anyone but the player may write
// into its folder (/tmp, a group's folder, another user's): such a user
// could have left save.sav there as a link to any file of the player's,
// which the save would then overwrite. The kernel's protected_symlinks
// guards only folders that everyone may write to and that carry the sticky
// bit. Links among the folders of the path are the kernel's to follow when
// the file is opened.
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
        const uid_t player = calls.geteuid();
        if (at.info.st_uid != player && at.info.st_uid != 0 && othersMayWrite(shared, player))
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

// "Not supported here": what a file system without modes, attributes or hard
// links answers (vfat through FUSE gives EPERM or ENOSYS).
bool unsupported(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS || error == EPERM;
}

// Where a file system keeps no locks: the clean-up cannot lock a leftover
// there either, and leaves them all alone.
bool noLocks(int error) { return error == ENOLCK || unsupported(error); }

// The new files of saves are named "<save>.fartolet-<twelve letters or
// digits>.tmp": a name of each save's own, so that two games saving into
// one folder never take each other's new file, and of a form that no person
// would give a file of theirs, which the clean-up may remove. The letters
// come from random numbers, drawn afresh while a name is taken.
constexpr std::string_view kNameMark = ".fartolet-";
constexpr std::size_t kNameLetters = 12;
constexpr std::string_view kNameEnd = ".tmp";
constexpr int kNameTries = 100;
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";

std::string newFileName(SystemCalls &calls, const std::string &target) {
    std::string name = target + std::string(kNameMark);
    std::uint64_t value = (std::uint64_t{calls.random()} << 32) | calls.random();
    for (std::size_t i = 0; i < kNameLetters; ++i) {
        name += kLetters[value % kLetters.size()];
        value /= kLetters.size();
    }
    return name + std::string(kNameEnd);
}

bool isNewFileName(const std::string &name, const std::string &base) {
    const std::size_t letters = base.size() + kNameMark.size();
    if (name.size() != letters + kNameLetters + kNameEnd.size() || name.compare(0, base.size(), base) != 0 ||
        name.compare(base.size(), kNameMark.size(), kNameMark) != 0 ||
        name.compare(letters + kNameLetters, kNameEnd.size(), kNameEnd) != 0)
        return false;
    return name.find_first_not_of(kLetters, letters) == letters + kNameLetters;
}

// Whether a new file, once locked, is still the save's own.
enum class NewFile { Ours, Lost };

// A new file that nobody holds any more, left by a save that was killed
// between naming its new file and renaming it: the player's own, with no
// other name, and older than any save still on its way could be.
constexpr std::time_t kLeftoverAge = 60;

// The save being written: where it goes, what is there now, and the new
// file on its way. The new file is locked (flock) while its save lives, so
// that the clean-up of another save can tell it from a leftover.
class Replacement {
public:
    Replacement(SystemCalls &calls, std::string target) : calls_(calls), target_(std::move(target)) {}
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;
    ~Replacement() {
        if (!named_.empty())
            calls_.unlink(named_.c_str());
        closeFresh();
        if (old_ >= 0)
            calls_.close(old_);
    }

    // Opens the file being replaced for writing, as a plain save in place
    // would: what that open refuses (a write-protected file, a read-only
    // disk), no rename may do either. Its mode is taken here, once.
    std::optional<Failure> openOld(const struct stat &looked) {
        old_ = calls_.open(target_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
        if (old_ < 0) {
            const int error = errno;
            if (error == ELOOP)
                return Failure{Problem::LinkSwapped, error, PreviousSave::Unchanged};
            // Permissions refuse with EACCES; EPERM is the attribute's,
            // which holds against the owner and root alike.
            if (error == EPERM)
                return Failure{Problem::FileImmutable, error, PreviousSave::Unchanged};
            if (error == EACCES && looked.st_uid != calls_.geteuid())
                return Failure{Problem::ForeignFile, error, PreviousSave::Unchanged, looked.st_uid};
            return failureFrom(error, Problem::FileNoAccess, PreviousSave::Unchanged);
        }
        if (calls_.fstat(old_, &old_info_) != 0)
            return failureFrom(errno, Problem::FileNoAccess, PreviousSave::Unchanged);
        if (!S_ISREG(old_info_.st_mode))
            return Failure{Problem::NotAFile, 0, PreviousSave::None};
        return std::nullopt;
    }

    std::optional<Failure> writeAndReplace(std::string_view bytes) {
        if (folderAppendOnly())
            return saveIntoAppendOnlyFolder(bytes);
        const PreviousSave previous = old_ >= 0 ? PreviousSave::Unchanged : PreviousSave::None;
        std::optional<Failure> failure = writeFresh(bytes, true);
        if (failure && fallBackToNamed_)
            failure = writeFresh(bytes, false); // no unnamed file could be named here
        if (!failure && calls_.rename(named_.c_str(), target_.c_str()) != 0) {
            const int error = errno;
            // In a sticky folder only a file's owner may replace it.
            if ((error == EACCES || error == EPERM) && old_ >= 0 && old_info_.st_uid != calls_.geteuid())
                failure = Failure{Problem::ForeignFile, error, PreviousSave::Unchanged, old_info_.st_uid};
            else
                failure = failureFrom(error, Problem::FolderNoAccess);
        }
        if (failure) {
            if (folderRefuses_ && old_ >= 0)
                return rewriteInPlace(bytes);
            failure->previous = previous;
            return failure;
        }
        named_.clear();
        closeFresh();
        return flushFolder();
    }

private:
    // A folder with the append-only attribute (chattr +a) takes new files
    // but lets no name be removed or replaced: a new file named beside the
    // old one could neither take its place nor be removed again.
    bool folderAppendOnly() {
        int flags = 0;
        return calls_.getflags(directoryOf(target_).c_str(), &flags) == 0 && (flags & FS_APPEND_FL) != 0;
    }

    // There the old file is written over, as in a folder that takes no new
    // file, and a first save is written under its own name at once.
    std::optional<Failure> saveIntoAppendOnlyFolder(std::string_view bytes) {
        if (old_ >= 0)
            return rewriteInPlace(bytes);
        fresh_ = calls_.open(target_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fresh_ < 0)
            return failureFrom(errno, Problem::FolderNoAccess);
        if (auto failure = fill(fresh_, bytes, false))
            return failure;
        const int fresh = fresh_;
        fresh_ = -1;
        if (calls_.close(fresh) != 0)
            return failureFrom(errno, Problem::SystemError);
        return flushFolder();
    }

    // The new file is made without a name where the file system can, so a
    // program killed while writing it leaves nothing behind; it is named only
    // for the rename. Elsewhere it has its name from the start.
    std::optional<Failure> writeFresh(std::string_view bytes, bool unnamed) {
        closeFresh();
        fallBackToNamed_ = false;
        const mode_t mode = old_ >= 0 ? (old_info_.st_mode & 0777) : 0666; // a new file: the umask applies
        if (unnamed) {
            fresh_ = calls_.open(directoryOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
            if (fresh_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return refusedOr(errno);
        }
        if (fresh_ >= 0) {
            // Nobody else can see a file without a name: it cannot be lost.
            const auto locked = lock(fresh_);
            if (const auto *failure = std::get_if<Failure>(&locked))
                return *failure;
        }
        for (int tries = 0; fresh_ < 0; ++tries) {
            if (tries > kNameTries)
                return Failure{Problem::NoFreeName, EEXIST, PreviousSave::None};
            const std::string name = newFileName(calls_, target_);
            fresh_ = calls_.open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fresh_ < 0) {
                if (errno != EEXIST)
                    return refusedOr(errno);
                continue;
            }
            named_ = name;
            const auto locked = lock(fresh_);
            if (const auto *failure = std::get_if<Failure>(&locked))
                return *failure;
            if (std::get<NewFile>(locked) == NewFile::Lost) {
                // Another save's clean-up has it, by a clock ahead of
                // this one's: the save makes another under a new name.
                calls_.close(fresh_);
                fresh_ = -1;
                named_.clear();
            }
        }
        if (!cleared_) {
            clearLeftovers();
            cleared_ = true;
        }
        if (old_ >= 0)
            if (const auto failure = keepAccess(mode))
                return failure;
        if (const auto failure = fill(fresh_, bytes, false))
            return failure;
        if (named_.empty()) {
            for (int tries = 0; named_.empty(); ++tries) {
                const std::string name = newFileName(calls_, target_);
                if (calls_.link(fresh_, name.c_str()) == 0) {
                    named_ = name;
                } else if (errno == ENOENT || errno == EMLINK || unsupported(errno)) {
                    fallBackToNamed_ = true; // no /proc to name it through, or no hard links here
                    return Failure{Problem::SystemError, errno, PreviousSave::None};
                } else if (errno != EEXIST) {
                    return refusedOr(errno);
                } else if (tries == kNameTries) {
                    return Failure{Problem::NoFreeName, EEXIST, PreviousSave::None};
                }
            }
        }
        // The lock stays on a second descriptor, while the close of the
        // first still reports what a network disk failed to write.
        lock_ = calls_.dup(fresh_);
        const int fresh = fresh_;
        fresh_ = -1;
        if (calls_.close(fresh) != 0)
            return failureFrom(errno, Problem::SystemError);
        return std::nullopt;
    }

    // Locks the new file for as long as the save lives, so that the
    // clean-up of another save can tell it from a leftover. A named file is
    // locked the moment it is made, and then looked at again: until the lock
    // holds, another save's clean-up may take it for a leftover (its clock
    // may be hours ahead, as on machines that share a network folder), lock
    // it and remove it. The file is the save's where it is locked, or where
    // the file system keeps no locks.
    std::variant<NewFile, Failure> lock(int fd) {
        int locked = 0;
        do
            locked = calls_.flock(fd, LOCK_EX | LOCK_NB);
        while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            if (errno == EWOULDBLOCK)
                return NewFile::Lost;
            if (!noLocks(errno))
                return failureFrom(errno, Problem::SystemError);
        }
        if (named_.empty())
            return NewFile::Ours;
        struct stat opened {};
        struct stat named {};
        if (calls_.fstat(fd, &opened) != 0)
            return failureFrom(errno, Problem::SystemError);
        if (calls_.lstat(named_.c_str(), &named) != 0)
            return errno == ENOENT ? std::variant<NewFile, Failure>(NewFile::Lost)
                                   : failureFrom(errno, Problem::SystemError);
        const bool same = opened.st_nlink > 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev;
        return same ? NewFile::Ours : NewFile::Lost;
    }

    // The new file is given what the old one had, and no more: its group
    // where the player may give it (a member of the group may, as editors
    // do), its mode, which the umask may have cut, and its ACL and user
    // attributes. An ACL that the folder gives each new file by default
    // goes where the old file had none.
    std::optional<Failure> keepAccess(mode_t mode) {
        struct stat fresh {};
        if (calls_.fstat(fresh_, &fresh) != 0)
            return failureFrom(errno, Problem::SystemError);
        if (fresh.st_gid != old_info_.st_gid && calls_.fchown(fresh_, static_cast<uid_t>(-1), old_info_.st_gid) != 0 &&
            !unsupported(errno))
            return failureFrom(errno, Problem::SystemError);
        if (calls_.fgetxattr(old_, kAccessAcl, nullptr, 0) < 0 && errno == ENODATA &&
            calls_.fremovexattr(fresh_, kAccessAcl) != 0 && errno != ENODATA && !unsupported(errno))
            return failureFrom(errno, Problem::SystemError);
        if (calls_.fchmod(fresh_, mode) != 0 && !unsupported(errno))
            return failureFrom(errno, Problem::SystemError);
        return copyAttributes();
    }

    // A refused permission while making or naming the new file is the
    // folder's: the new file's name is this save's own, so nobody else's
    // file stands in its way.
    std::optional<Failure> refusedOr(int error) {
        if (error != EACCES && error != EPERM)
            return failureFrom(error, Problem::FolderNoAccess);
        // A folder that was removed (the current one, say) refuses too.
        struct stat folder {};
        if (calls_.stat(directoryOf(target_).c_str(), &folder) == 0 && folder.st_nlink == 0)
            return Failure{Problem::NotFound, error, PreviousSave::None};
        folderRefuses_ = true;
        return failureFrom(error, Problem::FolderNoAccess);
    }

    // The old file's POSIX ACL and its user attributes, as careful editors
    // keep them. What the file system cannot keep is left behind.
    std::optional<Failure> copyAttributes() {
        const ssize_t size = calls_.flistxattr(old_, nullptr, 0);
        if (size <= 0)
            return std::nullopt;
        std::string list(static_cast<std::size_t>(size), '\0');
        const ssize_t listed = calls_.flistxattr(old_, list.data(), list.size());
        if (listed <= 0)
            return std::nullopt;
        list.resize(static_cast<std::size_t>(listed));
        for (std::size_t at = 0; at < list.size();) {
            const std::string name = list.c_str() + at;
            at += name.size() + 1;
            if (name != kAccessAcl && name.rfind("user.", 0) != 0)
                continue;
            const ssize_t length = calls_.fgetxattr(old_, name.c_str(), nullptr, 0);
            if (length < 0)
                continue; // gone since it was listed
            std::string value(static_cast<std::size_t>(length), '\0');
            const ssize_t got = calls_.fgetxattr(old_, name.c_str(), value.data(), value.size());
            if (got < 0)
                continue;
            value.resize(static_cast<std::size_t>(got));
            if (calls_.fsetxattr(fresh_, name.c_str(), value.data(), value.size()) != 0 && !unsupported(errno))
                return failureFrom(errno, Problem::SystemError);
        }
        return std::nullopt;
    }

    // Removes what killed saves of this folder left: see kLeftoverAge. Each
    // name is looked at first, without following it and without opening it
    // (opening a FIFO would let a writer blocked on it go on, and opening a
    // device may act): only a regular file is opened, and only the one that
    // was looked at. A file that another save still holds is locked, and
    // left alone.
    void clearLeftovers() {
        const std::string folder = directoryOf(target_);
        const auto slash = target_.rfind('/');
        const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
        const auto same = [](const struct stat &a, const struct stat &b) {
            return a.st_ino == b.st_ino && a.st_dev == b.st_dev;
        };
        for (const std::string &name : calls_.names(folder.c_str())) {
            if (!isNewFileName(name, base))
                continue;
            const std::string path = folder + "/" + name;
            struct stat seen {};
            if (calls_.lstat(path.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode) || seen.st_uid != calls_.geteuid() ||
                seen.st_nlink != 1 || seen.st_mtime + kLeftoverAge >= calls_.now())
                continue;
            const int fd = calls_.open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
            if (fd < 0)
                continue;
            struct stat opened {};
            struct stat still {};
            if (calls_.fstat(fd, &opened) == 0 && same(opened, seen) && calls_.flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                calls_.lstat(path.c_str(), &still) == 0 && same(still, seen))
                calls_.unlink(path.c_str());
            calls_.close(fd);
        }
    }

    std::optional<Failure> fill(int fd, std::string_view bytes, bool overOld, std::size_t *written = nullptr) {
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
        // A file just made is empty past what was written; some file systems
        // (vfat through FUSE) refuse to cut one at all.
        if (overOld && calls_.ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
            return failureFrom(errno, Problem::SystemError);
        if (calls_.fsync(fd) != 0)
            return failureFrom(errno, Problem::SystemError);
        return std::nullopt;
    }

    // Gives up the old-or-new guarantee: a failure or a crash part way
    // leaves the file cut short or with the old save's tail behind the new.
    // Only used where the folder leaves no other way, and never on a file
    // with other names, which would all change with it.
    std::optional<Failure> rewriteInPlace(std::string_view bytes) {
        if (old_info_.st_nlink > 1)
            return Failure{Problem::OtherNames, 0, PreviousSave::Unchanged};
        std::size_t written = 0;
        if (auto failure = fill(old_, bytes, true, &written)) {
            failure->previous = written > 0 ? PreviousSave::Damaged : PreviousSave::Unchanged;
            return failure;
        }
        return Failure{Problem::SavedInPlace, 0, PreviousSave::None};
    }

    // The rename reaches the disk only with its folder. If the folder cannot
    // be flushed the new save is in place, but a power cut may bring back the
    // old one; the player is told so. That is also so in a folder that the
    // player may write to but not list, which cannot be opened to be flushed.
    std::optional<Failure> flushFolder() {
        const int folder = calls_.open(directoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
        if (folder < 0)
            return Failure{Problem::NotConfirmed, errno, PreviousSave::Unchanged};
        const bool flushed = calls_.fsync(folder) == 0 || errno == EINVAL;
        const int error = errno;
        calls_.close(folder);
        if (!flushed)
            return Failure{Problem::NotConfirmed, error, PreviousSave::Unchanged};
        return std::nullopt;
    }

    void closeFresh() {
        if (fresh_ >= 0)
            calls_.close(fresh_);
        fresh_ = -1;
        if (lock_ >= 0)
            calls_.close(lock_);
        lock_ = -1;
    }

    SystemCalls &calls_;
    std::string target_;
    int old_ = -1;
    struct stat old_info_ {};
    int fresh_ = -1;
    int lock_ = -1;           // holds the new file's lock once fresh_ is closed
    std::string named_;       // the new file's name, which must not outlive the save
    bool folderRefuses_ = false;   // the folder takes no new file
    bool fallBackToNamed_ = false; // an unnamed file was made but cannot be named
    bool cleared_ = false;         // what killed saves left is gone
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
        if (const auto failure = replacement.openOld(target.info))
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
        result.failure = errno == ELOOP ? Failure{Problem::LinkSwapped, ELOOP}
                                        : failureFrom(errno, Problem::FileNoAccess);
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
