// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_store.h"

#include "follow_links.h"
#include "new_files.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/stat.h>
#include <variant>
#include <vector>

namespace fartolet::savegame {

namespace {

constexpr const char *kAccessAcl = "system.posix_acl_access";

// exFAT and NTFS, as Debian mounts them (exfat-fuse, ntfs-3g), remove the
// old name before a rename lands, so a save.sav that another game is
// replacing is missing for a moment; and the kernel may go on showing the
// old file under the name for up to a second, while opening it says that
// there is no such file. A missing name with a new file beside it, and a
// file that is gone when it is opened, are looked at again after pauses
// that grow to a second, for about two seconds in all. Where the new files
// beside the name have all gone by the next look and others stand there,
// the saves waited for have landed and other games' are on their way: the
// two seconds start again, for as many looks as a game takes (games that
// keep saving in one folder can leave the name missing at every look, on a
// busy machine). A name missing with no new file beside it is looked at
// again at once, a few times: another game's rename may have landed since
// the look, and a third game's save may have been made and be landing by
// the next (on a busy machine a game can wait that long between two calls).
// Missing at each of them, it is missing indeed, and no player waits for it.
class MissingName {
public:
    // Whether the missing `target` is looked at again.
    bool lookAgain(SystemCalls &calls, const std::string &target) {
        std::vector<std::string> beside = NewFilesBeside(calls, target);
        if (beside.empty())
            return another() && alone_++ < kAloneLooks;
        const auto seenBefore = [this](const std::string &name) {
            return std::find(beside_.begin(), beside_.end(), name) != beside_.end();
        };
        if (std::none_of(beside.begin(), beside.end(), seenBefore))
            stalled_ = 0;
        beside_ = std::move(beside);
        return waitForIt(calls);
    }
    // Whether a file that was gone when opened is looked at again, after a
    // pause.
    bool waitForIt(SystemCalls &calls) {
        if (!another() || stalled_ == kPauses)
            return false;
        calls.pause(1u << std::min(pauses_++, kPauses - 1));
        ++stalled_;
        alone_ = 0;
        return true;
    }

private:
    bool another() { return looks_++ < kLooks; }

    static constexpr int kPauses = 11;    // 1 + 2 + ... + 1024 milliseconds, for one set of new files
    static constexpr int kAloneLooks = 4; // looks again with no new file beside
    static constexpr int kLooks = 40;
    int looks_ = 0;
    int pauses_ = 0;
    int stalled_ = 0; // the pauses since the new files beside it were last all new
    int alone_ = 0; // the looks in a row that found no new file beside the name
    std::vector<std::string> beside_; // the new files beside it at the last look
};

// A step of a save that did not go through, and what the save does next.
struct Refused {
    enum class Then {
        GiveUp,
        MakeItNamed,  // an unnamed file was made but cannot be named: no /proc, or no hard links
        WriteInPlace, // the folder takes no new file
    };
    Refused(Failure failure, Then then = Then::GiveUp) : failure(failure), then(then) {}
    Failure failure;
    Then then;
};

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
            return FailureFrom(error, Problem::FileNoAccess, PreviousSave::Unchanged);
        }
        if (calls_.fstat(old_, &old_info_) != 0)
            return FailureFrom(errno, Problem::FileNoAccess, PreviousSave::Unchanged);
        if (!S_ISREG(old_info_.st_mode))
            return Failure{Problem::NotAFile, 0, PreviousSave::None};
        return std::nullopt;
    }

    std::optional<Failure> writeAndReplace(std::string_view bytes) {
        if (folderAppendOnly())
            return saveIntoAppendOnlyFolder(bytes);
        const PreviousSave previous = old_ >= 0 ? PreviousSave::Unchanged : PreviousSave::None;
        std::optional<Refused> refused = writeFresh(bytes, true);
        if (refused && refused->then == Refused::Then::MakeItNamed)
            refused = writeFresh(bytes, false);
        if (!refused && calls_.rename(named_.c_str(), target_.c_str()) != 0) {
            const int error = errno;
            // In a sticky folder only a file's owner may replace it.
            if ((error == EACCES || error == EPERM) && old_ >= 0 && old_info_.st_uid != calls_.geteuid())
                refused = Failure{Problem::ForeignFile, error, PreviousSave::Unchanged, old_info_.st_uid};
            else
                refused = FailureFrom(error, Problem::FolderNoAccess);
        }
        if (refused) {
            if (refused->then == Refused::Then::WriteInPlace && old_ >= 0)
                return rewriteInPlace(bytes);
            refused->failure.previous = previous;
            return refused->failure;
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
        return calls_.getflags(DirectoryOf(target_).c_str(), &flags) == 0 && (flags & FS_APPEND_FL) != 0;
    }

    // There the old file is written over, as in a folder that takes no new
    // file, and a first save is written under its own name at once.
    std::optional<Failure> saveIntoAppendOnlyFolder(std::string_view bytes) {
        if (old_ >= 0)
            return rewriteInPlace(bytes);
        fresh_ = calls_.open(target_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fresh_ < 0)
            return FailureFrom(errno, Problem::FolderNoAccess);
        if (auto failure = fill(fresh_, bytes, false))
            return failure;
        const int fresh = fresh_;
        fresh_ = -1;
        if (calls_.close(fresh) != 0)
            return FailureFrom(errno, Problem::SystemError);
        return flushFolder();
    }

    // The new file is made without a name where the file system can, so a
    // program killed while writing it leaves nothing behind; it is named only
    // for the rename. Elsewhere it has its name from the start.
    std::optional<Refused> writeFresh(std::string_view bytes, bool unnamed) {
        closeFresh();
        const mode_t mode = old_ >= 0 ? (old_info_.st_mode & 0777) : 0666; // a new file: the umask applies
        if (unnamed) {
            fresh_ = calls_.open(DirectoryOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
            if (fresh_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return refusedOr(errno);
        }
        if (fresh_ >= 0) {
            // Nobody else can see a file without a name: it cannot be lost.
            const auto locked = LockNewFile(calls_, fresh_, {});
            if (const auto *failure = std::get_if<Failure>(&locked))
                return *failure;
        }
        for (int tries = 0; fresh_ < 0; ++tries) {
            if (tries > kNameTries)
                return Failure{Problem::NoFreeName, EEXIST, PreviousSave::None};
            const std::string name = NewFileName(calls_, target_);
            fresh_ = calls_.open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fresh_ < 0) {
                if (errno != EEXIST)
                    return refusedOr(errno);
                continue;
            }
            named_ = name;
            const auto locked = LockNewFile(calls_, fresh_, named_);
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
        ClearLeftovers(calls_, target_);
        if (old_ >= 0)
            if (const auto failure = keepAccess(mode))
                return failure;
        if (const auto failure = fill(fresh_, bytes, false))
            return failure;
        if (named_.empty()) {
            for (int tries = 0; named_.empty(); ++tries) {
                const std::string name = NewFileName(calls_, target_);
                if (calls_.link(fresh_, name.c_str()) == 0) {
                    named_ = name;
                } else if (errno == ENOENT || errno == EMLINK || Unsupported(errno)) {
                    return Refused({Problem::SystemError, errno, PreviousSave::None}, Refused::Then::MakeItNamed);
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
            return FailureFrom(errno, Problem::SystemError);
        return std::nullopt;
    }

    // The new file is given what the old one had, and no more: its group
    // where the player may give it (a member of the group may, as editors
    // do), its mode, which the umask may have cut, and its ACL and user
    // attributes. An ACL that the folder gives each new file by default
    // goes where the old file had none. Where the group stays another (a
    // setgid folder's, or the player's own), that group gets no access at
    // all: its members gain none, and the old group's lose theirs.
    std::optional<Failure> keepAccess(mode_t mode) {
        struct stat fresh {};
        if (calls_.fstat(fresh_, &fresh) != 0)
            return FailureFrom(errno, Problem::SystemError);
        bool groupKept = fresh.st_gid == old_info_.st_gid;
        if (!groupKept) {
            groupKept = calls_.fchown(fresh_, static_cast<uid_t>(-1), old_info_.st_gid) == 0;
            if (!groupKept && !Unsupported(errno))
                return FailureFrom(errno, Problem::SystemError);
        }
        if (calls_.fgetxattr(old_, kAccessAcl, nullptr, 0) < 0 && errno == ENODATA &&
            calls_.fremovexattr(fresh_, kAccessAcl) != 0 && errno != ENODATA && !Unsupported(errno))
            return FailureFrom(errno, Problem::SystemError);
        if (!groupKept)
            mode &= ~static_cast<mode_t>(S_IRWXG);
        if (calls_.fchmod(fresh_, mode) != 0 && !Unsupported(errno))
            return FailureFrom(errno, Problem::SystemError);
        if (const auto failure = copyAttributes())
            return failure;
        // A copied ACL sets the group's bits again, as its mask: cut once
        // more, the mask keeps every entry but the owner's from access.
        if (!groupKept && calls_.fchmod(fresh_, mode) != 0 && !Unsupported(errno))
            return FailureFrom(errno, Problem::SystemError);
        return std::nullopt;
    }

    // A refused permission while making or naming the new file is the
    // folder's: the new file's name is this save's own, so nobody else's
    // file stands in its way.
    Refused refusedOr(int error) {
        if (error != EACCES && error != EPERM)
            return FailureFrom(error, Problem::FolderNoAccess);
        // A folder that was removed (the current one, say) refuses too.
        struct stat folder {};
        if (calls_.stat(DirectoryOf(target_).c_str(), &folder) == 0 && folder.st_nlink == 0)
            return Failure{Problem::NotFound, error, PreviousSave::None};
        return {FailureFrom(error, Problem::FolderNoAccess), Refused::Then::WriteInPlace};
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
            if (calls_.fsetxattr(fresh_, name.c_str(), value.data(), value.size()) != 0 && !Unsupported(errno))
                return FailureFrom(errno, Problem::SystemError);
        }
        return std::nullopt;
    }

    std::optional<Failure> fill(int fd, std::string_view bytes, bool overOld, std::size_t *written = nullptr) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = calls_.pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return FailureFrom(n < 0 ? errno : EIO, Problem::SystemError);
            done += static_cast<std::size_t>(n);
            if (written)
                *written = done;
        }
        // A file just made is empty past what was written; some file systems
        // (vfat through FUSE) refuse to cut one at all.
        if (overOld && calls_.ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
            return FailureFrom(errno, Problem::SystemError);
        if (calls_.fsync(fd) != 0)
            return FailureFrom(errno, Problem::SystemError);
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
        const int folder = calls_.open(DirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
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
};

} // namespace

PosixFileStore::PosixFileStore() : PosixFileStore(std::make_unique<SystemCalls>()) {}

PosixFileStore::PosixFileStore(std::unique_ptr<SystemCalls> calls) : calls_(std::move(calls)) {}

std::optional<Failure> PosixFileStore::Replace(const std::string &path, std::string_view bytes) {
    MissingName missing;
    for (;;) {
        auto resolved = FollowLinks(*calls_, path, Problem::FolderNoAccess);
        if (auto *failure = std::get_if<Failure>(&resolved))
            return *failure;
        const Resolved &target = std::get<Resolved>(resolved);
        // Waiting for the old file keeps what it had (its group, its mode)
        // and lets a failure say truly that it is unchanged.
        if (!target.exists && missing.lookAgain(*calls_, target.path))
            continue;
        if (target.exists && !S_ISREG(target.info.st_mode))
            return Failure{Problem::NotAFile, S_ISDIR(target.info.st_mode) ? EISDIR : 0, PreviousSave::None};

        Replacement replacement(*calls_, target.path);
        if (target.exists) {
            if (const auto failure = replacement.openOld(target.info)) {
                if (failure->error != ENOENT)
                    return failure;
                if (missing.waitForIt(*calls_))
                    continue;
                // Still gone: saved as a first save. In a folder that is
                // gone too, that says so.
            }
        }
        return replacement.writeAndReplace(bytes);
    }
}

ReadResult PosixFileStore::ReadHead(const std::string &path, std::size_t maxBytes) {
    ReadResult result;
    int fd = -1;
    MissingName missing;
    while (fd < 0) {
        auto resolved = FollowLinks(*calls_, path, Problem::FileNoAccess);
        if (auto *failure = std::get_if<Failure>(&resolved)) {
            result.failure = *failure;
            return result;
        }
        const Resolved &target = std::get<Resolved>(resolved);
        if (!target.exists) {
            if (missing.lookAgain(*calls_, target.path))
                continue;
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
        fd = calls_->open(target.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0);
        if (fd < 0) {
            if (errno == ENOENT && missing.waitForIt(*calls_))
                continue;
            result.failure = errno == ELOOP ? Failure{Problem::LinkSwapped, ELOOP}
                                            : FailureFrom(errno, Problem::FileNoAccess);
            return result;
        }
    }
    const auto fail = [&](Failure failure) {
        calls_->close(fd);
        result.failure = failure;
        return result;
    };
    struct stat info {};
    if (calls_->fstat(fd, &info) != 0)
        return fail(FailureFrom(errno, Problem::FileNoAccess));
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
            return fail(FailureFrom(errno, Problem::FileNoAccess));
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
        result.failure = FailureFrom(errno, Problem::FileNoAccess);
    return result;
}

} // namespace fartolet::savegame
