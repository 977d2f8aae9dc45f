// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The file store against the real file system, in a scratch folder: the
// replace that keeps the old save or the new one, the links it follows, the
// new file's name, lock and clean-up, and what it keeps of the old file.
#include "scratch_folder.h"
#include "savegame/file_store.h"

#include "game/spin_cycle.h"
#include "../game/scripted_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <linux/fs.h>
#include <map>
#include <poll.h>
#include <sched.h>
#include <set>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using namespace fartolet::testing::savegame;
using namespace fartolet::savegame;
namespace fs = std::filesystem;
using fartolet::game::CycleState;
using fartolet::game::Form1State;
using fartolet::game::Symbol;

// The same scratch folder, for the tests of the file store.
class PosixStore : public SaveLoad {};

// Each call that Save makes fails in turn. The folder holds the old save or
// the new one, whole, and nothing else; the player hears the real cause.
TEST_F(PosixStore, EveryFailingCallLeavesTheOldSaveOrTheNew) {
    using F = FailingCalls::Fault;
    const struct Row {
        std::vector<F> faults;
        bool oldSaveThere;
        std::optional<Problem> problem; // none: saved
        PreviousSave previous;
        const char *file; // what save.sav holds afterwards; null: no file
        int links = -1;   // where not -1, how often the save calls link
    } rows[] = {
        {{{"open", 1, EACCES}}, true, Problem::FileNoAccess, PreviousSave::Unchanged, "old"},
        {{{"open", 1, EROFS}}, true, Problem::ReadOnlyDisk, PreviousSave::Unchanged, "old"},
        {{{"fstat", 1, EIO}}, true, Problem::SystemError, PreviousSave::Unchanged, "old"},
        {{{"open", 2, ENOSPC}}, true, Problem::NoSpace, PreviousSave::Unchanged, "old"},
        {{{"fchmod", 1, EIO}}, true, Problem::SystemError, PreviousSave::Unchanged, "old"},
        {{{"pwrite", 1, ENOSPC}}, true, Problem::NoSpace, PreviousSave::Unchanged, "old"},
        {{{"pwrite", 1, EIO}}, true, Problem::SystemError, PreviousSave::Unchanged, "old"},
        {{{"fsync", 1, EIO}}, true, Problem::SystemError, PreviousSave::Unchanged, "old"},
        {{{"close", 1, EIO}}, true, Problem::SystemError, PreviousSave::Unchanged, "old"},
        {{{"rename", 1, EXDEV}}, true, Problem::SystemError, PreviousSave::Unchanged, "old"},
        {{{"open", 1, EMFILE}}, true, Problem::TooManyFiles, PreviousSave::Unchanged, "old"},
        {{{"open", 2, EMFILE}}, true, Problem::TooManyFiles, PreviousSave::Unchanged, "old"},
        // A save's own file is never another's: the rename is refused only by
        // the folder, and then there is nothing to rewrite in place.
        {{{"rename", 1, EPERM}}, true, Problem::FolderNoAccess, PreviousSave::Unchanged, "old"},
        // A name for the new file that is taken: another is drawn.
        {{{"link", 1, EEXIST}}, true, std::nullopt, PreviousSave::None, "new"},
        // A file system that keeps no modes and cuts no file (vfat through
        // FUSE): the save goes on without them. A file just made is not cut.
        {{{"fchmod", 1, EPERM}}, true, std::nullopt, PreviousSave::None, "new"},
        {{{"fchmod", 1, ENOSYS}}, true, std::nullopt, PreviousSave::None, "new"},
        {{{"ftruncate", 1, EPERM}}, true, std::nullopt, PreviousSave::None, "new"},
        // Without a previous save there is nothing to keep, and nothing is said of one.
        {{{"open", 1, ENOSPC}}, false, Problem::NoSpace, PreviousSave::None, nullptr},
        {{{"open", 1, EACCES}}, false, Problem::FolderNoAccess, PreviousSave::None, nullptr},
        {{{"open", 1, EROFS}}, false, Problem::ReadOnlyDisk, PreviousSave::None, nullptr},
        {{{"rename", 1, EIO}}, false, Problem::SystemError, PreviousSave::None, nullptr},
        // A file system without unnamed files, a system without /proc to
        // name one through, or a file system without hard links: the new
        // file is named from the start.
        {{{"open", 2, EOPNOTSUPP}}, true, std::nullopt, PreviousSave::None, "new"},
        {{{"link", 1, ENOENT}}, true, std::nullopt, PreviousSave::None, "new"},
        // Once link has failed so, the save names its new file as it makes
        // it, and links no more.
        {{{"link", 1, ENOENT}, {"link", 2, ENOENT}}, true, std::nullopt, PreviousSave::None, "new", 1},
        {{{"link", 1, EPERM}}, true, std::nullopt, PreviousSave::None, "new"},
        // A folder that takes no new file: the save is rewritten in place,
        // and the player is told that it was.
        {{{"open", 2, EACCES}}, true, Problem::SavedInPlace, PreviousSave::None, "new"},
        {{{"open", 2, EOPNOTSUPP}, {"open", 3, EACCES}}, true, Problem::SavedInPlace, PreviousSave::None, "new"},
        {{{"link", 1, EACCES}}, true, Problem::SavedInPlace, PreviousSave::None, "new"},
        {{{"open", 2, EACCES}, {"pwrite", 1, ENOSPC}}, true, Problem::NoSpace, PreviousSave::Unchanged, "old"},
        {{{"open", 2, EACCES}, {"ftruncate", 1, EIO}}, true, Problem::SystemError, PreviousSave::Damaged, nullptr},
        // The new save is in place, but its folder did not reach the disk,
        // or could not even be opened to be flushed.
        {{{"fsync", 2, EIO}}, true, Problem::NotConfirmed, PreviousSave::Unchanged, "new"},
        {{{"open", 3, EMFILE}}, true, Problem::NotConfirmed, PreviousSave::Unchanged, "new"},
        {{{"open", 3, EIO}}, true, Problem::NotConfirmed, PreviousSave::Unchanged, "new"},
        // A folder that may be written but not listed cannot be flushed either.
        {{{"open", 3, EACCES}}, true, Problem::NotConfirmed, PreviousSave::Unchanged, "new"},
    };
    const auto openDescriptors = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    const auto descriptorsBefore = openDescriptors();
    for (const Row &row : rows) {
        const std::string what = row.faults[0].call + " " + std::to_string(row.faults[0].nth) + " fails with " +
                                 std::to_string(row.faults[0].error) + (row.faults.size() > 1 ? " and more" : "");
        fs::remove(path_);
        if (row.oldSaveThere)
            write(kLastSave);
        Form1State s = playedOnce();
        auto calls = std::make_unique<FailingCalls>(row.faults);
        const FailingCalls &seen = *calls;
        PosixFileStore store(std::move(calls));
        const auto failure = Save(s, store, path_);
        EXPECT_EQ(failure ? std::optional(failure->problem) : std::nullopt, row.problem) << what;
        if (row.links >= 0) {
            EXPECT_EQ(seen.count("link"), row.links) << what;
        }
        // The status line tells of a save that is in place, and only then.
        const bool saved = !row.problem || SavedAllTheSame(*row.problem);
        EXPECT_EQ(s.Label5.Caption == "Игра сохранена", saved) << what;
        if (failure) {
            EXPECT_EQ(failure->previous, row.previous) << what;
            const std::string message = SaveFailureMessage(*failure);
            EXPECT_EQ(message.find("Прежнее сохранение не изменилось") != std::string::npos,
                      row.previous == PreviousSave::Unchanged && row.problem != Problem::NotConfirmed)
                << what;
        }
        if (row.file == nullptr)
            EXPECT_TRUE(row.previous == PreviousSave::Damaged || !fs::exists(path_)) << what;
        else
            EXPECT_EQ(read(), std::string(row.file) == "old" ? kLastSave : kPlayedOnce) << what;
        EXPECT_LE(files().size(), 1u) << what; // no temporary file left behind
        EXPECT_EQ(openDescriptors(), descriptorsBefore) << what; // and no file left open
        EXPECT_EQ(seen.strayCloses(), 0) << what;
    }
}

// What is not a regular file is never opened: opening a device can act on
// it (a tape rewinds), and a pipe could hang the game.
TEST_F(PosixStore, LoadOpensNothingButARegularFile) {
    ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    const std::string link = (dir_ / "link.sav").string();
    fs::create_symlink(path_, link);
    for (const std::string &name : {path_, link}) {
        Form1State s = state_;
        auto calls = std::make_unique<FailingCalls>(std::vector<FailingCalls::Fault>{});
        const FailingCalls &seen = *calls;
        PosixFileStore store(std::move(calls));
        const auto failure = Load(s, store, name);
        ASSERT_TRUE(failure) << name;
        EXPECT_EQ(failure->problem, Problem::NotAFile) << name;
        EXPECT_EQ(seen.count("open"), 0) << name;
        EXPECT_EQ(s, state_) << name;
    }
}

// Reads that are interrupted and come back a few bytes at a time, and files
// that end exactly where the reading stops or just past it.
TEST_F(PosixStore, ReadsAHeadInShortPieces) {
    class ShortReads final : public SystemCalls {
        ssize_t read(int fd, void *data, std::size_t size) override {
            if (interrupt_) { // each read is interrupted once first
                interrupt_ = false;
                errno = EINTR;
                return -1;
            }
            interrupt_ = true;
            return SystemCalls::read(fd, data, size < 3 ? size : 3);
        }
        bool interrupt_ = true;
    };
    const std::string file = "0123456789abcdef";
    write(file);
    PosixFileStore store(std::make_unique<ShortReads>());
    for (const std::size_t head : {std::size_t{10}, file.size(), file.size() + 1}) {
        const ReadResult read = store.ReadHead(path_, head);
        EXPECT_FALSE(read.failure) << head;
        EXPECT_EQ(read.bytes, file.substr(0, head)) << head;
        EXPECT_EQ(read.wholeFile, head >= file.size()) << head;
    }
}

// Writes that are interrupted at first and then take a few bytes at a
// time, as a slow or a network disk may: the save still comes out whole,
// and no write is handed more than the rest of the save. A rewrite in place
// that fails after its first byte reports the old save as damaged, and a
// disk that takes nothing at all ends the save instead of hanging it.
TEST_F(PosixStore, WritesInShortPieces) {
    class ShortWrites final : public SystemCalls {
    public:
        explicit ShortWrites(int failAfter) : failAfter_(failAfter) {}
        ssize_t pwrite(int fd, const void *data, std::size_t size, off_t offset) override {
            if (calls_++ == 0) {
                errno = EINTR;
                return -1;
            }
            if (failAfter_ > 0 && calls_ > failAfter_) {
                errno = EIO;
                return -1;
            }
            if (failAfter_ < 0)
                return 0;
            furthest = std::max(furthest, static_cast<std::size_t>(offset) + size);
            return SystemCalls::pwrite(fd, data, size < 1 ? size : 1, offset); // a byte at a time
        }
        int open(const char *path, int flags, mode_t mode) override {
            if (failAfter_ > 0 && (flags & O_TMPFILE) == O_TMPFILE) {
                errno = EACCES; // a folder that takes no new file
                return -1;
            }
            return SystemCalls::open(path, flags, mode);
        }

        std::size_t furthest = 0;

    private:
        int failAfter_;
        int calls_ = 0;
    };
    write(kLastSave);
    Form1State s = playedOnce();
    auto slowCalls = std::make_unique<ShortWrites>(0);
    const ShortWrites &slowSeen = *slowCalls;
    PosixFileStore slow(std::move(slowCalls));
    ASSERT_FALSE(Save(s, slow, path_));
    EXPECT_EQ(read(), kPlayedOnce);
    EXPECT_EQ(slowSeen.furthest, kPlayedOnce.size());

    PosixFileStore stuck(std::make_unique<ShortWrites>(-1));
    const auto nothingTaken = Save(s, stuck, path_);
    ASSERT_TRUE(nothingTaken);
    EXPECT_EQ(nothingTaken->problem, Problem::SystemError);
    EXPECT_EQ(nothingTaken->error, EIO);
    EXPECT_EQ(read(), kPlayedOnce);

    write(kLastSave);
    PosixFileStore failing(std::make_unique<ShortWrites>(2)); // the interruption, then one byte
    const auto failure = Save(s, failing, path_);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->previous, PreviousSave::Damaged);
}

// A program started with its standard input closed gets descriptor 0 for
// the first file it opens; Save and Load take it like any other.
TEST_F(PosixStore, WorksWithoutStandardInput) {
    // A file system without unnamed files, which tells what mode the named
    // new file had before it took the old save's.
    class NoUnnamedFiles final : public WithoutUnnamedFiles {
    public:
        int fchmod(int fd, mode_t mode) override {
            struct stat info {};
            SystemCalls::fstat(fd, &info);
            modeBefore = info.st_mode & 0777;
            return SystemCalls::fchmod(fd, mode);
        }
        mode_t modeBefore = 0;
    };
    write(kLastSave);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(0);
        ::umask(022);
        const auto openDescriptors = [] {
            return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
        };
        const auto descriptorsBefore = openDescriptors();
        PosixFileStore store;
        Form1State s = playedOnce();
        // Descriptor 0 goes to the old save, whose mode carries over, also
        // the bit that the umask would take.
        ::chmod(path_.c_str(), 0660);
        bool ok = !Save(s, store, path_);
        struct stat info {};
        ok = ok && ::stat(path_.c_str(), &info) == 0 && (info.st_mode & 0777) == 0660;
        // Another user's old save on descriptor 0, in a sticky folder that
        // refuses the rename: the owner is named as the cause.
        PosixFileStore othersFile(std::make_unique<OthersFile>("rename", EACCES));
        const auto refused = Save(s, othersFile, path_);
        ok = ok && refused && refused->problem == Problem::ForeignFile;
        // A named new file never lets in more than the old save did, not
        // even for a moment.
        auto noUnnamed = std::make_unique<NoUnnamedFiles>();
        const NoUnnamedFiles &watched = *noUnnamed;
        PosixFileStore named(std::move(noUnnamed));
        ok = ok && !Save(s, named, path_) && watched.modeBefore != 0 && (watched.modeBefore & ~0660) == 0;
        // Where the folder takes no new file, the old save is rewritten in place.
        PosixFileStore noNewFiles = failing({{"open", 2, EACCES}});
        const auto inPlace = Save(s, noNewFiles, path_);
        ok = ok && inPlace && inPlace->problem == Problem::SavedInPlace;
        // A failed save still knows that there was an old one.
        PosixFileStore fullDisk = failing({{"pwrite", 1, ENOSPC}});
        const auto failure = Save(s, fullDisk, path_);
        ok = ok && failure && failure->previous == PreviousSave::Unchanged;
        // Without an old save, descriptor 0 goes to the new unnamed file,
        // which is closed also when the save fails, or when it cannot be
        // named and a named file takes its place.
        ::unlink(path_.c_str());
        PosixFileStore badDisk = failing({{"fsync", 1, EIO}});
        ok = ok && Save(s, badDisk, path_);
        PosixFileStore unnamedOnly = failing({{"link", 1, EIO}}); // the unnamed file is the one in use
        ok = ok && Save(s, unnamedOnly, path_);
        PosixFileStore noProc = failing({{"link", 1, ENOENT}});
        ok = ok && !Save(s, noProc, path_);
        ::unlink(path_.c_str());
        ok = ok && !Save(s, named, path_); // the named new file on descriptor 0
        ::unlink(path_.c_str());
        ok = ok && !Save(s, store, path_);
        Form1State loaded;
        ok = ok && !Load(loaded, store, path_) && loaded.TextBox1 == "99";
        ok = ok && openDescriptors() == descriptorsBefore;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(read(), kPlayedOnce);
}

// A save killed at any point leaves the old save or the new one, and at most
// one temporary file, which the next save clears.
TEST_F(PosixStore, AKilledSaveLeavesNoLitterThatBuildsUp) {
    using F = FailingCalls::Fault;
    const struct {
        std::vector<F> kill;
        std::size_t files; // at most, the save included; 1: the kill adds nothing
    } rows[] = {
        // Killed while the new file has no name yet: nothing is added.
        {{{"pwrite", 1, 0}}, 1},
        {{{"fsync", 1, 0}}, 1},
        // Killed once it has its name: that one name.
        {{{"close", 1, 0}}, 2},
        {{{"rename", 1, 0}}, 2},
        // Where files cannot be made unnamed.
        {{{"open", 2, EOPNOTSUPP}, {"pwrite", 1, 0}}, 2},
        {{{"open", 2, EOPNOTSUPP}, {"rename", 1, 0}}, 2},
    };
    write(kLastSave);
    for (int round = 0; round < 2; ++round) {
        for (const auto &row : rows) {
            const std::size_t before = files().size();
            const pid_t child = ::fork();
            if (child == 0) {
                Form1State s = playedOnce();
                PosixFileStore store = failing(row.kill);
                Save(s, store, path_);
                ::_exit(1);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << row.kill.back().call;
            EXPECT_TRUE(read() == kLastSave || read() == kPlayedOnce);
            EXPECT_LE(files().size(), row.files == 1 ? before : row.files) << row.kill.back().call;
            ageLeftovers();
        }
    }
    Form1State s = playedOnce();
    ASSERT_FALSE(Save(s, store_, path_));
    EXPECT_EQ(files(), std::vector<std::string>{"save.sav"});
}

// The clean-up takes only what a killed save of this file left: the
// player's own file under a name of exactly that form, unlocked and old.
TEST_F(PosixStore, ClearsOnlyWhatAKilledSaveLeft) {
    write(kLastSave);
    const std::vector<std::string> kept = {
        "save.sav.fartolet-abcdefghijk.tmp",   "save.sav.fartolet-abcdefghijklm.tmp",
        "save.sav.fartolet-abcdefghijkl.tmq",  "save.sav.fartolet-Abcdefghijkl.tmp",
        "save.sav.fartolet-abcdef-hijkl.tmp",  "save.sav-fartolet-abcdefghijkl.tmp",
        "other.sav.fartolet-abcdefghijkl.tmp", "save.sav.fartolet-abcdefghijkl",
        "save.sav.backup.tmp", // a name that a player may give a copy
        "save.sav.fartolet-young0000000.tmp",  "save.sav.fartolet-locked000000.tmp",
        "save.sav.fartolet-linked000000.tmp",  "linked.txt",
        "save.sav.fartolet-theirs000000.tmp",
        "safe.sav.fartolet-abcdefghijkl.tmp", // another save's, its name as long
    };
    for (const std::string &name : kept)
        write("kept", (dir_ / name).string());
    // Another user's: made so where the tests run as root, and else said so
    // by the look at it, which is all that the clean-up asks.
    class TheirsIsAnotherUsers final : public SystemCalls {
    public:
        int lstat(const char *path, struct stat *info) override {
            const int result = SystemCalls::lstat(path, info);
            if (result == 0 && fs::path(path).filename() == "save.sav.fartolet-theirs000000.tmp")
                info->st_uid = kOtherUser;
            return result;
        }
    };
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown((dir_ / "save.sav.fartolet-theirs000000.tmp").c_str(), kOtherUser, kOtherUser), 0);
    }
    write("left by a killed save", (dir_ / "save.sav.fartolet-abcdefghijkl.tmp").string());
    ASSERT_EQ(::unlink((dir_ / "save.sav.fartolet-linked000000.tmp").c_str()), 0);
    ASSERT_EQ(::link((dir_ / "linked.txt").c_str(), (dir_ / "save.sav.fartolet-linked000000.tmp").c_str()), 0);
    ageLeftovers();
    fs::last_write_time(dir_ / "save.sav.fartolet-young0000000.tmp", fs::file_time_type::clock::now());
    const int holder = ::open((dir_ / "save.sav.fartolet-locked000000.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0); // a save still on its way, in another program

    Form1State s = playedOnce();
    const pid_t child = ::fork(); // flock's locks belong to the open file, which the child does not hold
    if (child == 0) {
        ::close(holder);
        PosixFileStore store = root ? PosixFileStore() : PosixFileStore(std::make_unique<TheirsIsAnotherUsers>());
        ::_exit(Save(s, store, path_) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(holder);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> expected = kept;
    expected.push_back("save.sav");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files(), expected);
}

// Writers blocked on FIFOs until a reader comes. Each dies with the test's
// process, however that ends, and the last of them with the test.
class BlockedWriters {
public:
    BlockedWriters() = default;
    BlockedWriters(const BlockedWriters &) = delete;
    BlockedWriters &operator=(const BlockedWriters &) = delete;
    ~BlockedWriters() {
        for (const pid_t writer : writers_) {
            if (writer > 0) {
                ::kill(writer, SIGKILL);
                ::waitpid(writer, nullptr, 0);
            }
        }
    }
    void start(const fs::path &fifo) {
        const pid_t parent = ::getpid();
        const pid_t writer = ::fork();
        if (writer == 0) {
            // A parent that died before the request was made is seen here.
            if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
                ::_exit(1);
            const int fd = ::open(fifo.c_str(), O_WRONLY); // blocks until a reader comes
            ::_exit(fd >= 0 ? 0 : 1);
        }
        writers_.push_back(writer);
    }
    // Whether the i-th writer has ended (it is reaped then).
    bool gone(std::size_t i) {
        if (writers_[i] > 0 && ::waitpid(writers_[i], nullptr, WNOHANG) == writers_[i])
            writers_[i] = 0;
        return writers_[i] <= 0;
    }
    void wait(std::size_t i) {
        if (writers_[i] > 0)
            ::waitpid(writers_[i], nullptr, 0);
        writers_[i] = 0;
    }

private:
    std::vector<pid_t> writers_;
};

// The clean-up looks at a name before it opens anything: what is named like
// a leftover but is no regular file is never opened. Opening a FIFO would
// let a writer blocked on it go on, into a pipe that nobody reads; opening a
// device may act; a link may lead anywhere.
// Set for a run of the FIFO test that another test kills in the middle.
constexpr const char *kStopWithWritersBlocked = "FARTOLET_TEST_STOP_WITH_WRITERS_BLOCKED";

TEST_F(PosixStore, OpensNothingButARegularFileNamedLikeALeftover) {
    class Opens final : public SystemCalls {
    public:
        int open(const char *path, int flags, mode_t mode) override {
            opened.insert(fs::path(path).filename().string());
            return SystemCalls::open(path, flags, mode);
        }
        std::set<std::string> opened;
    };
    write(kLastSave);
    // FIFOs under a leftover's name and under the name that leftovers had
    // in the game's earlier versions, each with a writer blocked on it.
    const std::vector<std::string> fifos = {"save.sav.fartolet-fifo00000000.tmp", "save.sav.fifo00.tmp"};
    const std::string link = "save.sav.fartolet-link00000000.tmp";
    const std::string device = "save.sav.fartolet-null00000000.tmp";
    for (const std::string &fifo : fifos)
        ASSERT_EQ(::mkfifo((dir_ / fifo).c_str(), 0600), 0);
    write("the player's", (dir_ / "notes.txt").string());
    fs::create_symlink(dir_ / "notes.txt", dir_ / link);
    const bool devices = ::mknod((dir_ / device).c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0;
    ageLeftovers();
    BlockedWriters writers;
    for (const std::string &fifo : fifos)
        writers.start(dir_ / fifo);
    // The test below kills this one here, with its writers blocked.
    if (std::getenv(kStopWithWritersBlocked) != nullptr)
        ::raise(SIGSTOP);
    auto calls = std::make_unique<Opens>();
    const Opens &seen = *calls;
    PosixFileStore store(std::move(calls));
    Form1State s = playedOnce();
    EXPECT_FALSE(Save(s, store, path_));
    EXPECT_EQ(seen.opened.count(link), 0u);
    EXPECT_EQ(seen.opened.count(device), 0u);
    ::usleep(100'000);
    for (std::size_t i = 0; i < fifos.size(); ++i) {
        EXPECT_EQ(seen.opened.count(fifos[i]), 0u) << fifos[i];
        EXPECT_FALSE(writers.gone(i)) << fifos[i] << ": its writer was let go";
        const int reader = ::open((dir_ / fifos[i]).c_str(), O_RDONLY | O_NONBLOCK);
        writers.wait(i);
        ::close(reader);
        EXPECT_TRUE(fs::is_fifo(dir_ / fifos[i]));
    }
    EXPECT_EQ(readFile((dir_ / "notes.txt").string()), "the player's");
    EXPECT_TRUE(fs::is_symlink(dir_ / link));
    if (devices) {
        EXPECT_TRUE(fs::is_character_file(dir_ / device));
    }
    EXPECT_EQ(read(), kPlayedOnce);
}

namespace {

// The processes whose parent is `parent`, from /proc.
std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> found;
    std::error_code ignored;
    for (const auto &entry : fs::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit))
            continue;
        std::ifstream in(entry.path() / "stat");
        const std::string stat{std::istreambuf_iterator<char>(in), {}};
        const auto end = stat.rfind(')'); // the command's name may hold anything
        if (end == std::string::npos)
            continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + end + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
            found.push_back(std::stoi(name));
    }
    return found;
}

} // namespace

// The FIFO test above, killed while its writers are blocked, leaves none of
// them behind. It runs in a process of its own under a watcher that takes in
// what it leaves (a subreaper), stops itself once both writers are blocked,
// and is killed there.
TEST_F(PosixStore, TheFifoTestKilledInTheMiddleLeavesNoWriterBehind) {
    constexpr const char *kTest = "PosixStore.OpensNothingButARegularFileNamedLikeALeftover";
    int report[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    const pid_t watcher = ::fork();
    if (watcher == 0) {
        ::close(report[0]);
        const auto say = [&](const std::string &what) {
            [[maybe_unused]] const auto written = ::write(report[1], what.data(), what.size());
            ::_exit(0);
        };
        if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
            say("no subreaper");
        const pid_t test = ::fork();
        if (test == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::setenv(kStopWithWritersBlocked, "1", 1);
            const std::string filter = std::string("--gtest_filter=") + kTest;
            ::execl("/proc/self/exe", "savegame_tests", filter.c_str(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        // The test stops itself once both its writers are blocked, and
        // cannot let them go from there on.
        int status = 0;
        if (::waitpid(test, &status, WUNTRACED) != test || !WIFSTOPPED(status)) {
            ::kill(test, SIGKILL);
            say("the test never had its two writers");
        }
        const std::vector<pid_t> writers = childrenOf(test);
        if (writers.size() != 2) {
            ::kill(test, SIGKILL);
            say("the test had " + std::to_string(writers.size()) + " writers, not two");
        }
        std::vector<int> watches;
        for (const pid_t writer : writers)
            watches.push_back(static_cast<int>(::syscall(SYS_pidfd_open, writer, 0)));
        ::kill(test, SIGKILL);
        ::waitpid(test, nullptr, 0);
        const auto killed = std::chrono::steady_clock::now();
        std::error_code ignored;
        fs::remove_all(fs::temp_directory_path() / ("fartolet-save-" + std::to_string(test) + "-" +
                                                    std::string(kTest).substr(std::string(kTest).find('.') + 1)),
                       ignored);
        std::string left;
        for (std::size_t i = 0; i < writers.size(); ++i) {
            struct pollfd ended = {watches[i], POLLIN, 0};
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
                killed + std::chrono::minutes(1) - std::chrono::steady_clock::now());
            if (watches[i] < 0 || ::poll(&ended, 1, static_cast<int>(std::max<long>(wait.count(), 0))) != 1) {
                left += " " + std::to_string(writers[i]);
                ::kill(writers[i], SIGKILL); // ended here, so that this test leaves none either
            }
            ::waitpid(writers[i], nullptr, 0);
        }
        say(left.empty() ? "" : "writers left behind:" + left);
    }
    ::close(report[1]);
    std::string said;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(report[0], buffer, sizeof buffer)) > 0)
        said.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    ASSERT_EQ(::waitpid(watcher, nullptr, 0), watcher);
    EXPECT_EQ(said, "");
}

// On a file system without unnamed files the new file has its name from the
// start, and another program's clean-up may see it before this save has
// locked it. With that program's clock two hours ahead (machines sharing a
// network folder) it takes the new file for a leftover and removes it: the
// save makes another and goes through, and says nothing false.
TEST_F(PosixStore, KeepsItsNewFileFromACleanUpWithAClockAhead) {
    class ClockAhead final : public SystemCalls {
    public:
        std::time_t now() override { return ::time(nullptr) + 2 * 60 * 60; }
    };
    // The first lock comes late, after the other program's save.
    class LateLock final : public WithoutUnnamedFiles {
    public:
        explicit LateLock(std::string path) : path_(std::move(path)) {}
        int flock(int fd, int operation) override {
            if (locks_++ == 0) {
                PosixFileStore other(std::make_unique<ClockAhead>());
                otherSaved = !other.Replace(path_, "the other program's\r\n\r\n\r\n\r\n");
            }
            return WithoutUnnamedFiles::flock(fd, operation);
        }
        bool otherSaved = false;

    private:
        std::string path_;
        int locks_ = 0;
    };
    write(kLastSave);
    auto calls = std::make_unique<LateLock>(path_);
    const LateLock &late = *calls;
    PosixFileStore store(std::move(calls));
    Form1State s = playedOnce();
    const auto failure = Save(s, store, path_);
    EXPECT_FALSE(failure) << (failure ? SaveFailureMessage(*failure) : std::string());
    EXPECT_TRUE(late.otherSaved);
    EXPECT_EQ(read(), kPlayedOnce);
    EXPECT_EQ(s.Label5.Caption, "Игра сохранена");
    EXPECT_EQ(files(), std::vector<std::string>{"save.sav"});
}

// The new file's name may lead elsewhere by the time the file is locked:
// another program moved the file away, still linked, and put one of its own
// in its place. The save takes nothing of that file; it makes another of its
// own and goes through, and both of the other program's files stay.
TEST_F(PosixStore, TakesNothingOfAFileThatTookTheNewFilesName) {
    class Swapped final : public WithoutUnnamedFiles {
    public:
        int open(const char *path, int flags, mode_t mode) override {
            if ((flags & O_EXCL) && named.empty())
                named = path;
            return WithoutUnnamedFiles::open(path, flags, mode);
        }
        int flock(int fd, int operation) override {
            if (locks_++ == 0) {
                const fs::path path(named);
                moved = path.parent_path() / "moved";
                swapped = ::rename(named.c_str(), moved.c_str()) == 0;
                std::ofstream(named) << "another program's";
            }
            return WithoutUnnamedFiles::flock(fd, operation);
        }
        std::string named;
        fs::path moved;
        bool swapped = false;

    private:
        int locks_ = 0;
    };
    write(kLastSave);
    auto calls = std::make_unique<Swapped>();
    const Swapped &seen = *calls;
    PosixFileStore store(std::move(calls));
    Form1State s = playedOnce();
    const auto failure = Save(s, store, path_);
    EXPECT_FALSE(failure) << (failure ? SaveFailureMessage(*failure) : std::string());
    ASSERT_TRUE(seen.swapped);
    EXPECT_EQ(read(), kPlayedOnce);
    EXPECT_EQ(readFile(seen.named), "another program's");
    EXPECT_TRUE(fs::is_regular_file(seen.moved));
    std::vector<std::string> expected = {"moved", "save.sav", fs::path(seen.named).filename().string()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files(), expected);
}

// So may a leftover's name, between the clean-up's look at the leftover and
// its lock on it: what another program put there then is not the leftover,
// and stays.
TEST_F(PosixStore, ClearsNoFileThatTookALeftoversName) {
    class Swapped final : public SystemCalls {
    public:
        explicit Swapped(fs::path leftover) : leftover_(std::move(leftover)) {}
        int flock(int fd, int operation) override {
            std::error_code error;
            if (!swapped && fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error) == leftover_) {
                fs::rename(leftover_, moved());
                std::ofstream(leftover_) << "another program's";
                swapped = true;
            }
            return SystemCalls::flock(fd, operation);
        }
        fs::path moved() const { return leftover_.parent_path() / "moved"; }
        bool swapped = false;

    private:
        fs::path leftover_;
    };
    write(kLastSave);
    const fs::path leftover = dir_ / "save.sav.fartolet-abcdefghijkl.tmp";
    write("left by a killed save", leftover.string());
    ageLeftovers();
    auto calls = std::make_unique<Swapped>(leftover);
    const Swapped &seen = *calls;
    PosixFileStore store(std::move(calls));
    Form1State s = playedOnce();
    ASSERT_FALSE(Save(s, store, path_));
    ASSERT_TRUE(seen.swapped);
    EXPECT_EQ(read(), kPlayedOnce);
    EXPECT_EQ(readFile(leftover.string()), "another program's");
    EXPECT_EQ(files(), (std::vector<std::string>{"moved", "save.sav", leftover.filename().string()}));
}

// A lock that fails for another reason than a file system without locks is
// a failure of the save, and the old save stays.
TEST_F(PosixStore, FailsWhereTheNewFileCannotBeLocked) {
    class LockFails final : public SystemCalls {
    public:
        explicit LockFails(int error) : error_(error) {}
        int flock(int fd, int operation) override {
            if (locks_++ == 0) {
                errno = error_;
                return -1;
            }
            return SystemCalls::flock(fd, operation);
        }

    private:
        int error_;
        int locks_ = 0;
    };
    for (const int error : {EIO, EBADF}) {
        SCOPED_TRACE(error);
        write(kLastSave);
        PosixFileStore store(std::make_unique<LockFails>(error));
        Form1State s = playedOnce();
        const auto failure = Save(s, store, path_);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->problem, Problem::SystemError);
        EXPECT_EQ(failure->error, error);
        EXPECT_EQ(failure->previous, PreviousSave::Unchanged);
        EXPECT_EQ(read(), kLastSave);
        EXPECT_EQ(files(), std::vector<std::string>{"save.sav"});
    }
    // Where the file system keeps no locks, the save goes through.
    PosixFileStore store(std::make_unique<LockFails>(ENOLCK));
    Form1State s = playedOnce();
    EXPECT_FALSE(Save(s, store, path_));
    EXPECT_EQ(read(), kPlayedOnce);
}

TEST_F(PosixStore, KeepsTheFileModeAndSavesThroughALink) {
    write("old\r\n\r\n\r\n\r\n");
    ::chmod(path_.c_str(), 0645); // every bit counts, an odd one included
    const fs::path link = dir_ / "link.sav";
    fs::create_symlink(path_, link);
    const mode_t umask = ::umask(077);
    ASSERT_FALSE(Save(state_, store_, link.string()));
    EXPECT_EQ(::umask(umask), 077u); // never touched: other threads may rely on it
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read(), "100\r\n\r\n\r\n\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0645u);

    fs::remove(path_);
    ::umask(022);
    ASSERT_FALSE(Save(state_, store_, path_));
    ::umask(umask);
    ASSERT_EQ(::stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u); // a new file: 0666 less the umask
}

// What the kernel's permissions allow a player, checked as a player: as root
// every one of these opens would succeed.
TEST_F(PosixStore, RefusesWhatAPlainOpenForWritingWouldRefuse) {
    const fs::path folder = playerFolder("player");
    const std::string save = (folder / "save.sav").string();
    const std::string problem = runAs(kPlayer, [&]() -> std::string {
        PosixFileStore store;
        Form1State s = playedOnce();
        const auto count = [&] { return std::distance(fs::directory_iterator(folder), fs::directory_iterator()); };

        // A save the player keeps write-protected is not replaced.
        write(kLastSave, save);
        ::chmod(save.c_str(), 0444);
        auto failure = Save(s, store, save);
        if (!failure || failure->problem != Problem::FileNoAccess || readFile(save) != kLastSave)
            return "write-protected save: " + describe(failure);
        if (SaveFailureMessage(*failure).find("защищён от записи") == std::string::npos)
            return "write-protected save: " + SaveFailureMessage(*failure);

        // Nor is it read when the player may not read it.
        ::chmod(save.c_str(), 0200);
        Form1State loaded = s;
        failure = Load(loaded, store, save);
        if (!failure || failure->problem != Problem::FileNoAccess || !(loaded == s))
            return "unreadable save: " + describe(failure);

        // A read-only folder with a writable save: rewritten in place, and
        // the player is told.
        ::chmod(save.c_str(), 0644);
        ::chmod(folder.c_str(), 0555);
        failure = Save(s, store, save);
        if (!failure || failure->problem != Problem::SavedInPlace || readFile(save) != kPlayedOnce || count() != 1)
            return "read-only folder: " + describe(failure);

        // A folder the player may write but not list: saved, but the
        // folder cannot be opened to be flushed, and the player is told.
        ::chmod(folder.c_str(), 0300);
        failure = Save(s, store, save);
        ::chmod(folder.c_str(), 0755);
        if (!failure || failure->problem != Problem::NotConfirmed || readFile(save) != kPlayedOnce ||
            s.Label5.Caption != "Игра сохранена")
            return "folder without read permission: " + describe(failure);

        // A save in a folder below the current one, named relative to it:
        // the new file is made there, not in "/", where a player may not.
        fs::create_directory(folder / "d");
        // As an ordinary user the body runs in the test's own process,
        // whose current folder must outlive the scratch folder.
        struct Back {
            fs::path to = fs::current_path();
            ~Back() { std::error_code ignored; fs::current_path(to, ignored); }
        } back;
        if (::chdir(folder.c_str()) != 0)
            return "no chdir";
        failure = Save(s, store, "d/save.sav");
        if (failure || readFile((folder / "d" / "save.sav").string()) != kPlayedOnce)
            return "relative folder: " + describe(failure);

        // A read-only folder without a save: nothing can be made.
        ::chmod(folder.c_str(), 0755);
        fs::remove(save);
        ::chmod(folder.c_str(), 0555);
        failure = Save(s, store, save);
        ::chmod(folder.c_str(), 0755);
        if (!failure || failure->problem != Problem::FolderNoAccess || failure->previous != PreviousSave::None ||
            fs::exists(save))
            return "read-only folder without a save: " + describe(failure);
        return {};
    });
    if (problem == kNoSecondUser)
        GTEST_SKIP() << problem;
    EXPECT_EQ(problem, "");
}

// A link of another user's is followed only where nobody but the player
// (and root) may write into its folder, so that nobody could have left it
// there: not in a sticky folder that everyone may write to, the one case
// that the kernel's protected_symlinks guards, nor in a group's folder,
// sticky or not, nor in one that an ACL lets another user write to, nor in
// another user's. The player's own links and root's are followed anywhere.
TEST_F(PosixStore, FollowsOnlyLinksThatNoOtherUserCouldHaveLeft) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as two users";
    const fs::path home = playerFolder("home");
    const std::string bashrc = (home / ".bashrc").string();

    using P = fs::perms;
    const P rx = P::owner_read | P::owner_exec | P::group_read | P::group_exec | P::others_read | P::others_exec;
    const P groups = P::owner_all | P::group_all;
    const struct {
        const char *what;
        P folderMode;
        uid_t folderOwner, linkOwner;
        bool aclForOtherUser;
        bool followed;
    } rows[] = {
        {"another user's link in a sticky folder that everyone may write to", P::all | P::sticky_bit, 0, kOtherUser,
         false, false},
        {"the folder owner's link there", P::all | P::sticky_bit, kOtherUser, kOtherUser, false, false},
        {"another user's link in a folder that everyone may write to", P::all, 0, kOtherUser, false, false},
        {"another user's link in a sticky group folder", groups | P::sticky_bit, 0, kOtherUser, false, false},
        {"another user's link in a group folder", groups | P::set_gid, 0, kOtherUser, false, false},
        {"another user's link in a sticky folder that an ACL lets him write to", rx | P::owner_write | P::sticky_bit,
         0, kOtherUser, true, false},
        {"another user's link in his own folder", rx | P::owner_write, kOtherUser, kOtherUser, false, false},
        {"the player's own link in a sticky folder that everyone may write to", P::all | P::sticky_bit, 0, kPlayer,
         false, true},
        {"root's link there", P::all | P::sticky_bit, 0, 0, false, true},
        {"another user's link in a sticky folder only root writes to", rx | P::owner_write | P::sticky_bit, 0,
         kOtherUser, false, true},
        {"another user's link in the player's own folder", rx | P::owner_write, kPlayer, kOtherUser, false, true},
    };
    for (const auto &row : rows) {
        const fs::path shared = dir_ / "shared";
        fs::remove_all(shared);
        fs::create_directory(shared);
        // The folder's group is the player's.
        ASSERT_EQ(::chown(shared.c_str(), row.folderOwner, kPlayer), 0);
        fs::permissions(shared, row.folderMode);
        if (row.aclForOtherUser) {
            struct Entry {
                std::uint16_t tag, perm;
                std::uint32_t id;
            };
            const std::uint32_t version = 2;
            const Entry entries[] = {{0x01, 7, 0xFFFFFFFF}, {0x02, 7, kOtherUser}, {0x04, 5, 0xFFFFFFFF},
                                     {0x10, 7, 0xFFFFFFFF}, {0x20, 5, 0xFFFFFFFF}};
            std::string acl(reinterpret_cast<const char *>(&version), sizeof version);
            acl.append(reinterpret_cast<const char *>(entries), sizeof entries);
            if (::setxattr(shared.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
                continue; // a file system without ACLs
        }
        const fs::path link = shared / "save.sav";
        fs::create_symlink(bashrc, link);
        ASSERT_EQ(::lchown(link.c_str(), row.linkOwner, row.linkOwner), 0);
        write("1\r\n2\r\n3\r\n4\r\n", bashrc);
        ASSERT_EQ(::chown(bashrc.c_str(), kPlayer, kPlayer), 0);

        const std::string problem = runAs(kPlayer, [&]() -> std::string {
            PosixFileStore store;
            Form1State s = state_;
            const auto loaded = Load(s, store, link.string());
            s = playedOnce();
            const auto saved = Save(s, store, link.string());
            for (const auto &failure : {loaded, saved}) {
                if (row.followed && failure)
                    return describe(failure);
                if (!row.followed && (!failure || failure->problem != Problem::ForeignLink))
                    return describe(failure);
            }
            if (!row.followed && SaveFailureMessage(*saved).find("чужим ссылкам") == std::string::npos)
                return SaveFailureMessage(*saved);
            return {};
        });
        if (problem == kNoSecondUser)
            GTEST_SKIP() << problem;
        EXPECT_EQ(problem, "") << row.what;
        EXPECT_EQ(readFile(bashrc), row.followed ? kPlayedOnce : "1\r\n2\r\n3\r\n4\r\n") << row.what;
        EXPECT_TRUE(fs::is_symlink(link)) << row.what;
    }
}

// A save keeps what a careful editor keeps of the old file: its POSIX ACL
// (here one more user who may read and write it) and its user attributes.
TEST_F(PosixStore, KeepsTheAclAndUserAttributes) {
    write(kLastSave);
    ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
    struct Entry {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    const std::uint32_t version = 2;
    const Entry entries[] = {{0x01, 6, 0xFFFFFFFF}, {0x02, 6, 12345},     {0x04, 4, 0xFFFFFFFF},
                             {0x10, 6, 0xFFFFFFFF}, {0x20, 0, 0xFFFFFFFF}};
    std::string acl(reinterpret_cast<const char *>(&version), sizeof version);
    acl.append(reinterpret_cast<const char *>(entries), sizeof entries);
    const std::string comment = "the last good one";
    if (::setxattr(path_.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
        ::setxattr(path_.c_str(), "user.comment", comment.data(), comment.size(), 0) != 0 ||
        ::setxattr(path_.c_str(), "user.marked", "", 0, 0) != 0) // a mark without a value
        GTEST_SKIP() << "this file system keeps no ACL or user attributes";
    // The folder gives every new file an ACL of its own, which the old
    // file's then replaces.
    const Entry folderEntries[] = {{0x01, 7, 0xFFFFFFFF}, {0x02, 7, 23456},       {0x04, 5, 0xFFFFFFFF},
                                   {0x10, 7, 0xFFFFFFFF}, {0x20, 5, 0xFFFFFFFF}};
    std::string folderAcl(reinterpret_cast<const char *>(&version), sizeof version);
    folderAcl.append(reinterpret_cast<const char *>(folderEntries), sizeof folderEntries);
    ASSERT_EQ(::setxattr(dir_.c_str(), "system.posix_acl_default", folderAcl.data(), folderAcl.size(), 0), 0);
    const auto attribute = [&](const char *name) {
        std::string value(256, '\0');
        const ssize_t n = ::getxattr(path_.c_str(), name, value.data(), value.size());
        value.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return value;
    };
    const std::string aclBefore = attribute("system.posix_acl_access");
    struct stat before {};
    ASSERT_EQ(::stat(path_.c_str(), &before), 0);

    Form1State s = playedOnce();
    ASSERT_FALSE(Save(s, store_, path_));
    EXPECT_EQ(read(), kPlayedOnce);
    EXPECT_EQ(attribute("system.posix_acl_access"), aclBefore);
    EXPECT_EQ(attribute("user.comment"), comment);
    EXPECT_EQ(::getxattr(path_.c_str(), "user.marked", nullptr, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(path_.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino); // a new file
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
}

// A save keeps the old file's group where the player may give it, as a
// member of that group may: a save that a group shares stays the group's,
// and its other members can still read it. Where the player is no member,
// the save goes through with the player's own group, which it gives no
// access: that group's members could not read the old file.
TEST_F(PosixStore, KeepsTheOldFilesGroup) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a member of a group";
    const fs::path folder = playerFolder("game");
    const fs::path save = folder / "save.sav";
    for (const bool member : {true, false}) {
        SCOPED_TRACE(member ? "a member of the group" : "no member of it");
        write(kLastSave, save.string());
        ASSERT_EQ(::chown(save.c_str(), kPlayer, kTeam), 0);
        ASSERT_EQ(::chmod(save.c_str(), 0660), 0);
        const std::string problem = runAs(
            kPlayer,
            [&]() -> std::string {
                PosixFileStore store;
                Form1State s = playedOnce();
                return describe(Save(s, store, save.string()));
            },
            member ? std::vector<gid_t>{kTeam} : std::vector<gid_t>{});
        if (problem == kNoSecondUser)
            GTEST_SKIP() << problem;
        EXPECT_EQ(problem, "success");
        struct stat info {};
        ASSERT_EQ(::stat(save.c_str(), &info), 0);
        EXPECT_EQ(info.st_gid, member ? kTeam : kPlayer);
        EXPECT_EQ(info.st_mode & 07777, member ? 0660u : 0600u);
        EXPECT_EQ(readFile(save.string()), kPlayedOnce);
    }
}

// In a setgid folder a new file takes the folder's group. Where the old
// file's group cannot be given to the new one (the player is no member of
// it), the new file gives its group no access at all: no member of the
// folder's group may read a save that they could not read before.
TEST_F(PosixStore, GivesTheFoldersGroupNoAccessWhereTheOldGroupCannotBeKept) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a member of a group";
    constexpr gid_t kOldGroup = kTeam - 1; // the player is no member of it
    const fs::path folder = playerFolder("game");
    ASSERT_EQ(::chown(folder.c_str(), kPlayer, kTeam), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 02775), 0);
    const fs::path save = folder / "save.sav";
    for (const bool member : {true, false}) {
        SCOPED_TRACE(member ? "a member of the folder's group" : "no member of it");
        write(kLastSave, save.string());
        ASSERT_EQ(::chown(save.c_str(), kPlayer, kOldGroup), 0);
        ASSERT_EQ(::chmod(save.c_str(), 0640), 0);
        const std::string problem = runAs(
            kPlayer,
            [&]() -> std::string {
                PosixFileStore store;
                Form1State s = playedOnce();
                return describe(Save(s, store, save.string()));
            },
            member ? std::vector<gid_t>{kTeam} : std::vector<gid_t>{});
        if (problem == kNoSecondUser)
            GTEST_SKIP() << problem;
        EXPECT_EQ(problem, "success");
        struct stat info {};
        ASSERT_EQ(::stat(save.c_str(), &info), 0);
        EXPECT_EQ(info.st_gid, kTeam);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        EXPECT_EQ(readFile(save.string()), kPlayedOnce);
    }
}

// The same for any user, with a stand-in: the new file comes with another
// group than the old one's, which the player may not give it.
TEST_F(PosixStore, GivesAGroupNoAccessWhereTheOldGroupCannotBeKept) {
    class OtherGroup final : public SystemCalls {
    public:
        // The first look is at the old file; every later one at the new.
        int fstat(int fd, struct stat *info) override {
            const int result = SystemCalls::fstat(fd, info);
            if (result == 0 && looks_++ > 0)
                info->st_gid += 1;
            return result;
        }
        int fchown(int, uid_t, gid_t) override {
            errno = EPERM;
            return -1;
        }

    private:
        int looks_ = 0;
    };
    for (const mode_t mode : {0640u, 0660u, 0604u}) {
        SCOPED_TRACE(mode);
        write(kLastSave);
        ASSERT_EQ(::chmod(path_.c_str(), mode), 0);
        PosixFileStore store(std::make_unique<OtherGroup>());
        Form1State s = playedOnce();
        EXPECT_FALSE(Save(s, store, path_));
        struct stat info {};
        ASSERT_EQ(::stat(path_.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode & ~S_IRWXG);
        EXPECT_EQ(read(), kPlayedOnce);
    }

    // With an ACL that names another user, the mask that it is copied with
    // is cut too: that user gets no access either.
    struct Entry {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    constexpr std::uint16_t kNamedUser = 0x02, kMask = 0x10;
    const std::uint32_t version = 2;
    const Entry entries[] = {{0x01, 6, 0xFFFFFFFF}, {kNamedUser, 6, 23456}, {0x04, 4, 0xFFFFFFFF},
                             {kMask, 6, 0xFFFFFFFF}, {0x20, 0, 0xFFFFFFFF}};
    std::string acl(reinterpret_cast<const char *>(&version), sizeof version);
    acl.append(reinterpret_cast<const char *>(entries), sizeof entries);
    write(kLastSave);
    if (::setxattr(path_.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "this file system keeps no ACL";
    PosixFileStore store(std::make_unique<OtherGroup>());
    Form1State s = playedOnce();
    EXPECT_FALSE(Save(s, store, path_));
    std::string copied(256, '\0');
    const ssize_t size = ::getxattr(path_.c_str(), "system.posix_acl_access", copied.data(), copied.size());
    ASSERT_GT(size, static_cast<ssize_t>(sizeof version));
    std::map<std::uint16_t, std::uint16_t> perms;
    for (std::size_t at = sizeof version; at + sizeof(Entry) <= static_cast<std::size_t>(size); at += sizeof(Entry)) {
        Entry entry{};
        std::memcpy(&entry, copied.data() + at, sizeof entry);
        perms[entry.tag] = entry.perm;
    }
    ASSERT_EQ(perms.count(kNamedUser), 1u);
    EXPECT_EQ(perms[kMask], 0);
    struct stat info {};
    ASSERT_EQ(::stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & S_IRWXG, 0u);
}

// A folder's default ACL gives every new file an entry of its own; the new
// save of an old file without an ACL takes none of it: no one may read it
// who could not read the old one.
TEST_F(PosixStore, GivesTheNewFileNoMoreAccessThanTheOld) {
    write(kLastSave);
    ASSERT_EQ(::chmod(path_.c_str(), 0600), 0);
    struct Entry {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    const std::uint32_t version = 2;
    const Entry entries[] = {{0x01, 7, 0xFFFFFFFF}, {0x02, 7, 23456},       {0x04, 5, 0xFFFFFFFF},
                             {0x10, 7, 0xFFFFFFFF}, {0x20, 5, 0xFFFFFFFF}};
    std::string acl(reinterpret_cast<const char *>(&version), sizeof version);
    acl.append(reinterpret_cast<const char *>(entries), sizeof entries);
    if (::setxattr(dir_.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "this file system keeps no ACL";
    Form1State s = playedOnce();
    ASSERT_FALSE(Save(s, store_, path_));
    EXPECT_EQ(read(), kPlayedOnce);
    EXPECT_LT(::getxattr(path_.c_str(), "system.posix_acl_access", nullptr, 0), 0);
    EXPECT_EQ(errno, ENODATA);
    struct stat info {};
    ASSERT_EQ(::stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// The attributes of chattr, which hold against root too. In an append-only
// folder (+a) no name may be removed or replaced: the old save is written
// over in place, a first save is made under its own name, and no new file
// is left behind that could never be removed. An immutable save (+i) is
// said to be so, not another user's, even to root.
TEST_F(PosixStore, SavesAsTheAttributesOfAFolderOrFileAllow) {
    const auto setFlags = [](const fs::path &path, int flags) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const bool set = fd >= 0 && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return set;
    };
    const fs::path folder = dir_ / "append-only";
    fs::create_directory(folder);
    if (!setFlags(folder, FS_APPEND_FL))
        GTEST_SKIP() << "no right to set the attributes of chattr here, or a file system without them";
    const std::string save = (folder / "save.sav").string();
    Form1State s = playedOnce();
    const auto first = Save(s, store_, save);
    const auto second = Save(s, store_, save);
    std::vector<std::string> left;
    for (const auto &entry : fs::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    setFlags(folder, 0);
    EXPECT_FALSE(first) << describe(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->problem, Problem::SavedInPlace);
    EXPECT_EQ(readFile(save), kPlayedOnce);
    EXPECT_EQ(left, std::vector<std::string>{"save.sav"});

    write(kLastSave);
    ASSERT_TRUE(setFlags(path_, FS_IMMUTABLE_FL));
    const auto immutable = Save(s, store_, path_);
    setFlags(path_, 0);
    ASSERT_TRUE(immutable);
    EXPECT_EQ(immutable->problem, Problem::FileImmutable);
    EXPECT_NE(SaveFailureMessage(*immutable).find("lsattr"), std::string::npos);
    EXPECT_EQ(read(), kLastSave);
}

// A current folder that was removed under the game is said to be gone, not
// to refuse the player.
TEST_F(PosixStore, SaysTheCurrentFolderIsGone) {
    const fs::path gone = dir_ / "gone";
    fs::create_directory(gone);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(gone.c_str()) != 0 || ::rmdir(gone.c_str()) != 0)
            ::_exit(2);
        Form1State s = playedOnce();
        const auto failure = Save(s, store_, "save.sav");
        ::_exit(failure && failure->problem == Problem::NotFound &&
                        SaveFailureMessage(*failure).find("больше не существует") != std::string::npos
                    ? 0
                    : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
}

// Where the new file takes no attributes (a file system without user
// attributes, or one that keeps no ACL), the save goes through without
// them; a real failure to set one fails the save and keeps the old file.
TEST_F(PosixStore, SavesWhereAttributesCannotBeKept) {
    class AttributesFail final : public SystemCalls {
    public:
        explicit AttributesFail(int error) : error_(error) {}
        int fsetxattr(int, const char *, const void *, std::size_t) override {
            errno = error_;
            return -1;
        }

    private:
        int error_;
    };
    for (const int error : {ENOTSUP, EIO}) {
        SCOPED_TRACE(error);
        write(kLastSave);
        if (::setxattr(path_.c_str(), "user.comment", "kept", 4, 0) != 0)
            GTEST_SKIP() << "this file system keeps no user attributes";
        PosixFileStore store(std::make_unique<AttributesFail>(error));
        Form1State s = playedOnce();
        const auto failure = Save(s, store, path_);
        EXPECT_EQ(failure.has_value(), error == EIO);
        EXPECT_EQ(read(), error == EIO ? kLastSave : kPlayedOnce);
        EXPECT_EQ(files(), std::vector<std::string>{"save.sav"});
    }
}

// A name that another save has just taken is passed over for a new one.
TEST_F(PosixStore, TakesAnotherNameWhenTheFirstIsTaken) {
    class FirstNameTaken final : public WithoutUnnamedFiles {
    public:
        int open(const char *path, int flags, mode_t mode) override {
            if ((flags & O_EXCL) && taken_++ == 0) {
                errno = EEXIST;
                return -1;
            }
            return WithoutUnnamedFiles::open(path, flags, mode);
        }

    private:
        int taken_ = 0;
    };
    write(kLastSave);
    PosixFileStore store(std::make_unique<FirstNameTaken>());
    Form1State s = playedOnce();
    EXPECT_FALSE(Save(s, store, path_));
    EXPECT_EQ(read(), kPlayedOnce);
}

// Another user's save.sav is named as the cause only where the refusal is
// one that the owner alone would not meet: a refused open or a rename that
// a sticky folder refuses. A read-only disk or a rename across disks is
// said as it is, whoever owns the file.
TEST_F(PosixStore, NamesAnotherUsersFileOnlyWhereThatIsTheCause) {
    const struct {
        const char *call;
        int error;
        bool old; // a save.sav is there to be replaced
        Problem problem;
    } rows[] = {
        {"open", EACCES, true, Problem::ForeignFile},    {"open", EPERM, true, Problem::FileImmutable},
        {"open", EROFS, true, Problem::ReadOnlyDisk},    {"rename", EACCES, true, Problem::ForeignFile},
        {"rename", EPERM, true, Problem::ForeignFile},   {"rename", EXDEV, true, Problem::SystemError},
        // With no old file, a refused rename is the folder's: nobody's file
        // stands in the way, so no owner may be named.
        {"rename", EACCES, false, Problem::FolderNoAccess}, {"rename", EPERM, false, Problem::FolderNoAccess},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.call) + " " + std::to_string(row.error) + (row.old ? "" : ", no old file"));
        fs::remove(path_);
        if (row.old)
            write(kLastSave);
        PosixFileStore store(std::make_unique<OthersFile>(row.call, row.error));
        Form1State s = playedOnce();
        const auto failure = Save(s, store, path_);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->problem, row.problem);
        EXPECT_EQ(failure->previous, row.old ? PreviousSave::Unchanged : PreviousSave::None);
        if (row.old) {
            EXPECT_EQ(read(), kLastSave);
        }
        EXPECT_EQ(files(), row.old ? std::vector<std::string>{"save.sav"} : std::vector<std::string>{});
    }
}

// A new file's name is "save.sav.fartolet-", twelve small letters or digits
// and ".tmp", whatever numbers it is drawn from: the form that the clean-up
// looks for.
TEST_F(PosixStore, NamesNewFilesInTheFormTheCleanUpKnows) {
    class Names final : public WithoutUnnamedFiles {
    public:
        explicit Names(std::uint32_t value) : value_(value) {}
        std::uint32_t random() override { return value_; }
        int open(const char *path, int flags, mode_t mode) override {
            if (flags & O_EXCL)
                names.push_back(fs::path(path).filename().string());
            return WithoutUnnamedFiles::open(path, flags, mode);
        }
        std::vector<std::string> names;

    private:
        std::uint32_t value_;
    };
    const std::string start = "save.sav.fartolet-";
    for (const std::uint32_t value : {0u, 35u, 36u, 37u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(value);
        auto calls = std::make_unique<Names>(value);
        Names &seen = *calls;
        PosixFileStore store(std::move(calls));
        Form1State s = playedOnce();
        ASSERT_FALSE(Save(s, store, path_));
        ASSERT_EQ(seen.names.size(), 1u);
        const std::string &name = seen.names[0];
        ASSERT_EQ(name.size(), start.size() + 12 + 4) << name;
        EXPECT_EQ(name.substr(0, start.size()), start);
        EXPECT_EQ(name.substr(start.size() + 12), ".tmp");
        for (const char c : name.substr(start.size(), 12))
            EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)))
                << name;
    }
}

// What a killed save left goes once it is more than a minute old, by the
// clock of the save that finds it; younger, it may be a save still at work.
TEST_F(PosixStore, ClearsLeftoversOlderThanAMinute) {
    constexpr std::time_t kNow = 2'000'000'000;
    class FixedClock final : public SystemCalls {
    public:
        std::time_t now() override { return kNow; }
    };
    write(kLastSave);
    write("a minute old", (dir_ / "save.sav.fartolet-aaaaaaaaaaaa.tmp").string());
    write("older", (dir_ / "save.sav.fartolet-bbbbbbbbbbbb.tmp").string());
    const auto age = [&](const char *name, std::time_t seconds) {
        const struct timespec times[2] = {{kNow - seconds, 0}, {kNow - seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (dir_ / name).c_str(), times, 0), 0);
    };
    age("save.sav.fartolet-aaaaaaaaaaaa.tmp", 60);
    age("save.sav.fartolet-bbbbbbbbbbbb.tmp", 61);
    const pid_t child = ::fork(); // the clean-up runs once per program
    if (child == 0) {
        PosixFileStore store(std::make_unique<FixedClock>());
        Form1State s = playedOnce();
        ::_exit(Save(s, store, path_) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(files(), (std::vector<std::string>{"save.sav", "save.sav.fartolet-aaaaaaaaaaaa.tmp"}));
}

// Two games saving into one folder at once, over and over: every save
// succeeds and says so truly, and afterwards the folder holds one complete
// save of either game and nothing else.
TEST_F(PosixStore, TwoGamesSaveIntoOneFolderAtOnce) {
    constexpr int kSaves = 500;
    const std::string games[] = {" 11\r\n 1\r\n0\r\n0\r\n", " 22\r\n 2\r\n0\r\n0\r\n"};
    pid_t children[2];
    for (int game = 0; game < 2; ++game) {
        children[game] = ::fork();
        if (children[game] == 0) {
            PosixFileStore store;
            Form1State s = playedOnce();
            s.TextBox1 = game == 0 ? " 11" : " 22";
            s.TextBox2 = game == 0 ? " 1" : " 2";
            int failed = 0;
            for (int i = 0; i < kSaves; ++i) {
                const auto failure = Save(s, store, path_);
                failed += failure.has_value();
                // What this game just saved, or what the other saved after
                // it, read as Load reads it: where a rename removes the old
                // name first (exFAT, NTFS), the name is missing for a moment.
                const std::string now = readThrough(store);
                failed += now != games[0] && now != games[1];
            }
            ::_exit(failed == 0 ? 0 : 1);
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_TRUE(read() == games[0] || read() == games[1]);
    EXPECT_EQ(files(), std::vector<std::string>{"save.sav"});
}

// Where new files have their names from the start, and so are seen by the
// clean-up of every other save: three games save into one folder at once,
// one of them by a clock two hours ahead, while a fourth is killed at random
// moments over and over. No save of the three fails, and no read ever finds
// anything but one game's complete save; what the killed saves left is of
// the form that the clean-up knows.
TEST_F(PosixStore, GamesSaveAtOnceWhileOthersAreKilledWithoutUnnamedFiles) {
    class ClockAhead final : public WithoutUnnamedFiles {
    public:
        std::time_t now() override { return ::time(nullptr) + 2 * 60 * 60; }
    };
    constexpr int kSaves = 300;
    constexpr int kKills = 60;
    const auto game = [](int n) {
        Form1State s;
        fartolet::game::StartUp(s);
        s.TextBox1 = " " + std::to_string(11 * (n + 1));
        s.TextBox2 = " " + std::to_string(n + 1);
        s.Text1 = "0";
        s.Text2 = "0";
        return s;
    };
    std::set<std::string> saves;
    for (int n = 0; n < 4; ++n)
        saves.insert(game(n).TextBox1 + "\r\n" + game(n).TextBox2 + "\r\n0\r\n0\r\n");
    const auto storeOf = [](int n) {
        return n == 1 ? PosixFileStore(std::make_unique<ClockAhead>())
                      : PosixFileStore(std::make_unique<WithoutUnnamedFiles>());
    };
    {
        PosixFileStore first = storeOf(0);
        Form1State s = game(0);
        ASSERT_FALSE(Save(s, first, path_));
    }
    std::vector<pid_t> savers;
    for (int n = 0; n < 3; ++n) {
        const pid_t child = ::fork();
        if (child == 0) {
            PosixFileStore store = storeOf(n);
            Form1State s = game(n);
            int failed = 0;
            for (int i = 0; i < kSaves; ++i) {
                failed += Save(s, store, path_).has_value();
                failed += s.Label5.Caption != "Игра сохранена";
                failed += saves.count(readThrough(store)) == 0;
            }
            ::_exit(failed == 0 ? 0 : 1);
        }
        savers.push_back(child);
    }
    std::uint32_t draw = 12345;
    int torn = 0;
    PosixFileStore reader;
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t victim = ::fork();
        if (victim == 0) {
            PosixFileStore store = storeOf(3);
            Form1State s = game(3);
            for (;;)
                Save(s, store, path_);
        }
        draw = draw * 1664525u + 1013904223u;
        ::usleep(200 + draw % 3000);
        ::kill(victim, SIGKILL);
        ::waitpid(victim, nullptr, 0);
        torn += saves.count(readThrough(reader)) == 0;
    }
    for (const pid_t child : savers) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(saves.count(read()), 1u);
    for (const std::string &name : files())
        EXPECT_TRUE(name == "save.sav" || name.rfind("save.sav.fartolet-", 0) == 0) << name;
}

// What exFAT and NTFS do through exfat-fuse and ntfs-3g while another game's
// save lands: the old save.sav is removed first, at the call named, and that
// game's new file still stands beside it until it takes the name, by the
// time this game has paused once (or never, for a leftover).
class AnotherGamesRename final : public SystemCalls {
public:
    AnotherGamesRename(std::string target, std::string pending, std::string call, bool lands)
        : target_(std::move(target)), pending_(std::move(pending)), call_(std::move(call)), lands_(lands) {}
    int lstat(const char *path, struct stat *info) override {
        before("lstat", path);
        return SystemCalls::lstat(path, info);
    }
    int open(const char *path, int flags, mode_t mode) override {
        before("open", path);
        return SystemCalls::open(path, flags, mode);
    }
    void pause(unsigned milliseconds) override {
        ++pauses;
        waited += milliseconds;
        if (lands_ && removed_ && !landed_)
            landed_ = ::rename(pending_.c_str(), target_.c_str()) == 0;
    }
    int pauses = 0;
    unsigned waited = 0; // milliseconds

private:
    void before(const char *call, const char *path) {
        if (!removed_ && call_ == call && target_ == path)
            removed_ = ::unlink(target_.c_str()) == 0 || errno == ENOENT;
    }
    std::string target_, pending_, call_;
    bool lands_;
    bool removed_ = false;
    bool landed_ = false;
};

// Where another game's rename removes save.sav for a moment, Save and Load
// look again and find it: a load reads that game's save, and a save
// replaces it and keeps its mode, as it would have kept the old file's.
TEST_F(PosixStore, LooksAgainAtASaveThatAnotherGameIsReplacing) {
    const std::string kOtherGame = " 77\r\n 7\r\n0\r\n0\r\n";
    const std::string pending = (dir_ / "save.sav.fartolet-othergame000.tmp").string();
    const mode_t umask = ::umask(022);
    const struct {
        bool save; // else a load
        const char *call;
    } rows[] = {{false, "lstat"}, {false, "open"}, {true, "lstat"}, {true, "open"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.save ? "save, " : "load, ") + row.call);
        write(kLastSave);
        write(kOtherGame, pending);
        ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
        ASSERT_EQ(::chmod(pending.c_str(), 0640), 0);
        struct stat before {};
        ASSERT_EQ(::stat(path_.c_str(), &before), 0);
        const bool modes = (before.st_mode & 07777) == 0640; // not on exFAT, say
        auto calls = std::make_unique<AnotherGamesRename>(path_, pending, row.call, true);
        const AnotherGamesRename &seen = *calls;
        PosixFileStore store(std::move(calls));
        Form1State s = playedOnce();
        if (row.save) {
            EXPECT_EQ(describe(Save(s, store, path_)), "success");
            EXPECT_EQ(s.Label5.Caption, "Игра сохранена");
            EXPECT_EQ(read(), kPlayedOnce);
            struct stat info {};
            ASSERT_EQ(::stat(path_.c_str(), &info), 0);
            if (modes) {
                EXPECT_EQ(info.st_mode & 07777, 0640u);
            }
        } else {
            const auto failure = Load(s, store, path_);
            EXPECT_FALSE(failure) << (failure ? LoadFailureMessage(*failure) : "");
            EXPECT_EQ(s.TextBox1, "77"); // a field is read without its blanks
        }
        EXPECT_GE(seen.pauses, 1);
        EXPECT_EQ(files(), std::vector<std::string>{"save.sav"});
        fs::remove(pending);
    }
    ::umask(umask);
}

// A save.sav that is missing with no new file beside it is missing indeed:
// Load says so at once and a first save is made at once. Beside a leftover
// that never takes the name, they look again for about two seconds, no more.
TEST_F(PosixStore, WaitsForAMissingSaveOnlyBesideANewFileAndOnlyAWhile) {
    const std::string leftover = (dir_ / "save.sav.fartolet-leftover0000.tmp").string();
    for (const bool beside : {false, true}) {
        SCOPED_TRACE(beside ? "beside a leftover" : "alone");
        fs::remove(path_);
        if (beside)
            write("left by a killed save", leftover);
        for (const bool save : {false, true}) {
            SCOPED_TRACE(save ? "save" : "load");
            auto calls = std::make_unique<AnotherGamesRename>(path_, leftover, "none", false);
            const AnotherGamesRename &seen = *calls;
            PosixFileStore store(std::move(calls));
            Form1State s = playedOnce();
            if (save) {
                EXPECT_EQ(describe(Save(s, store, path_)), "success");
                EXPECT_EQ(read(), kPlayedOnce);
            } else {
                const auto failure = Load(s, store, path_);
                ASSERT_TRUE(failure);
                EXPECT_EQ(failure->problem, Problem::NotFound);
            }
            if (beside) {
                EXPECT_GE(seen.pauses, 1);
                EXPECT_LE(seen.waited, 2100u);
            } else {
                EXPECT_EQ(seen.pauses, 0);
            }
        }
    }
}

// Games that keep saving in one folder, where a rename removes the old name
// first: on a busy machine save.sav may be missing at every look, each time
// beside another game's new file, the one before having landed. Load and
// Save go on looking for as long as that lasts, past the two seconds that
// one new file is waited for, and a load then reads the last game's save.
TEST_F(PosixStore, GoesOnLookingWhileOtherGamesKeepSaving) {
    class GamesThatKeepSaving final : public SystemCalls {
    public:
        GamesThatKeepSaving(fs::path folder, int saves) : folder_(std::move(folder)), saves_(saves) { make(); }
        // Meanwhile the save beside it lands, and the next game's rename
        // removes the name again at once; the last one lands for good.
        void pause(unsigned milliseconds) override {
            ++pauses;
            waited += milliseconds;
            if (landed_ == saves_)
                return;
            if (++landed_ == saves_) {
                fs::rename(pending(), folder_ / "save.sav");
                return;
            }
            fs::remove(pending());
            ++made_;
            make();
        }
        int pauses = 0;
        unsigned waited = 0; // milliseconds

    private:
        fs::path pending() const {
            char name[40];
            std::snprintf(name, sizeof name, "save.sav.fartolet-othergame%03d.tmp", made_);
            return folder_ / name;
        }
        void make() const { std::ofstream(pending(), std::ios::binary) << " 77\r\n 7\r\n0\r\n0\r\n"; }
        fs::path folder_;
        int saves_;
        int made_ = 0;
        int landed_ = 0;
    };
    constexpr int kSaves = 16; // more than a single new file's 11 pauses
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "load");
        for (const auto &entry : fs::directory_iterator(dir_))
            fs::remove(entry.path());
        auto calls = std::make_unique<GamesThatKeepSaving>(dir_, kSaves);
        const GamesThatKeepSaving &seen = *calls;
        PosixFileStore store(std::move(calls));
        Form1State s = playedOnce();
        if (save) {
            EXPECT_EQ(describe(Save(s, store, path_)), "success");
            EXPECT_EQ(read(), kPlayedOnce);
        } else {
            EXPECT_EQ(describe(Load(s, store, path_)), "success");
            EXPECT_EQ(s.TextBox1, "77");
        }
        EXPECT_EQ(seen.pauses, kSaves);
        EXPECT_EQ(files(), std::vector<std::string>{"save.sav"});
    }
}

// Through FUSE the kernel may go on showing a replaced save.sav for up to a
// second, while opening it says that there is no such file. Load and Save
// open it again after a pause, and where it stays so for good, Save makes a
// first save and Load says that there is none, each after about two seconds.
TEST_F(PosixStore, OpensAgainAFileThatIsGoneWhenOpened) {
    class GoneWhenOpened final : public SystemCalls {
    public:
        GoneWhenOpened(std::string target, int times) : target_(std::move(target)), times_(times) {}
        int open(const char *path, int flags, mode_t mode) override {
            if (target_ == path && (flags & O_CREAT) == 0 && times_ != 0) {
                times_ -= times_ > 0;
                errno = ENOENT;
                return -1;
            }
            return SystemCalls::open(path, flags, mode);
        }
        void pause(unsigned milliseconds) override {
            ++pauses;
            waited += milliseconds;
        }
        int pauses = 0;
        unsigned waited = 0;

    private:
        std::string target_;
        int times_; // -1: for good
    };
    for (const int times : {3, -1}) {
        for (const bool save : {false, true}) {
            SCOPED_TRACE(std::string(save ? "save, " : "load, ") + std::to_string(times));
            write(kLastSave);
            auto calls = std::make_unique<GoneWhenOpened>(path_, times);
            const GoneWhenOpened &seen = *calls;
            PosixFileStore store(std::move(calls));
            Form1State s = playedOnce();
            if (save) {
                EXPECT_EQ(describe(Save(s, store, path_)), "success");
                EXPECT_EQ(read(), kPlayedOnce);
            } else {
                const auto failure = Load(s, store, path_);
                if (times > 0) {
                    EXPECT_FALSE(failure);
                    EXPECT_EQ(s.TextBox1, "last good save");
                } else {
                    ASSERT_TRUE(failure);
                    EXPECT_EQ(failure->problem, Problem::NotFound);
                }
            }
            if (times > 0) {
                EXPECT_EQ(seen.pauses, times);
            } else {
                EXPECT_GE(seen.waited, 1000u);
                EXPECT_LE(seen.waited, 2100u);
            }
            EXPECT_EQ(files(), std::vector<std::string>{"save.sav"});
        }
    }
}

// Four games save and load in one folder at once, through a rename that
// removes the old name first, as exfat-fuse and ntfs-3g do: no save and no
// load fails, and every load finds one game's complete save.
TEST_F(PosixStore, FourGamesSaveAndLoadWhereARenameRemovesTheOldNameFirst) {
    class RemovesTheOldNameFirst final : public WithoutUnnamedFiles {
    public:
        int rename(const char *from, const char *to) override {
            if (::unlink(to) != 0 && errno != ENOENT)
                return -1;
            ::sched_yield(); // another game may look in between, as through FUSE
            return SystemCalls::rename(from, to);
        }
    };
    constexpr int kRounds = 150;
    const auto game = [](int n) {
        Form1State s;
        fartolet::game::StartUp(s);
        s.TextBox1 = " " + std::to_string(11 * (n + 1));
        s.TextBox2 = " " + std::to_string(n + 1);
        s.Text1 = "0";
        s.Text2 = "0";
        return s;
    };
    std::set<std::string> saves; // the first fields, as a load reads them
    for (int n = 0; n < 4; ++n)
        saves.insert(std::to_string(11 * (n + 1)));
    write(kLastSave);
    saves.insert("last good save");
    std::vector<pid_t> games;
    for (int n = 0; n < 4; ++n) {
        const pid_t child = ::fork();
        if (child == 0) {
            PosixFileStore store(std::make_unique<RemovesTheOldNameFirst>());
            int failed = 0;
            for (int i = 0; i < kRounds; ++i) {
                Form1State s = game(n);
                // Each failure's message goes to the test's output.
                if (const auto failure = Save(s, store, path_))
                    failed += std::fprintf(stderr, "%s\n", SaveFailureMessage(*failure).c_str()) > 0;
                failed += s.Label5.Caption != "Игра сохранена";
                if (const auto failure = Load(s, store, path_))
                    failed += std::fprintf(stderr, "%s\n", LoadFailureMessage(*failure).c_str()) > 0;
                failed += saves.count(s.TextBox1) == 0;
            }
            ::_exit(failed == 0 ? 0 : 1);
        }
        games.push_back(child);
    }
    for (const pid_t child : games) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(files(), std::vector<std::string>{"save.sav"});
}

// Hard links planted by another user: a save replaces the name save.sav and
// never writes into the file that the link shares, and a file that another
// user left under a name like a new file's stands in nobody's way.
TEST_F(PosixStore, NeverWritesThroughAHardLink) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as two users";
    const fs::path home = playerFolder("home");
    const std::string diary = (home / "diary.txt").string();
    write("my own words", diary);
    ASSERT_EQ(::chown(diary.c_str(), kPlayer, kPlayer), 0);

    // In a sticky folder that everyone may write to, such as /tmp.
    const fs::path shared = dir_ / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    const fs::path planted = shared / "save.sav";
    ASSERT_EQ(::link(diary.c_str(), planted.c_str()), 0);
    for (const char *name : {"save.sav.tmp", "save.sav.fartolet-aaaaaaaaaaaa.tmp"}) {
        write("theirs", (shared / name).string());
        ASSERT_EQ(::chown((shared / name).c_str(), kOtherUser, kOtherUser), 0);
    }
    std::string problem = runAs(kPlayer, [&]() -> std::string {
        PosixFileStore store;
        Form1State s = playedOnce();
        const auto failure = Save(s, store, planted.string());
        return failure ? describe(failure) : std::string();
    });
    if (problem == kNoSecondUser)
        GTEST_SKIP() << problem;
    EXPECT_EQ(problem, "");
    EXPECT_EQ(readFile(diary), "my own words");
    EXPECT_EQ(readFile(planted.string()), kPlayedOnce);
    EXPECT_EQ(readFile((shared / "save.sav.tmp").string()), "theirs");
    EXPECT_EQ(readFile((shared / "save.sav.fartolet-aaaaaaaaaaaa.tmp").string()), "theirs");

    // In the player's folder that takes no new file, the one place where a
    // save is rewritten in place: not into a file with other names.
    const fs::path closed = playerFolder("closed");
    const fs::path linked = closed / "save.sav";
    ASSERT_EQ(::link(diary.c_str(), linked.c_str()), 0);
    fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    problem = runAs(kPlayer, [&]() -> std::string {
        PosixFileStore store;
        Form1State s = playedOnce();
        const auto failure = Save(s, store, linked.string());
        if (!failure || failure->problem != Problem::OtherNames || failure->previous != PreviousSave::Unchanged)
            return describe(failure);
        if (SaveFailureMessage(*failure).find("жёсткие ссылки") == std::string::npos)
            return SaveFailureMessage(*failure);
        return {};
    });
    EXPECT_EQ(problem, "");
    EXPECT_EQ(readFile(diary), "my own words");

    // Another user's save, kept from the player, in the player's folder:
    // the message says whose it is.
    const fs::path mine = playerFolder("mine");
    const std::string theirs = (mine / "save.sav").string();
    write(kLastSave, theirs);
    ASSERT_EQ(::chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chmod(theirs.c_str(), 0600), 0);
    problem = runAs(kPlayer, [&]() -> std::string {
        PosixFileStore store;
        Form1State s = playedOnce();
        const auto failure = Save(s, store, theirs);
        if (!failure || failure->problem != Problem::ForeignFile || failure->owner != kOtherUser)
            return describe(failure);
        if (SaveFailureMessage(*failure).find("другому пользователю") == std::string::npos)
            return SaveFailureMessage(*failure);
        return {};
    });
    EXPECT_EQ(problem, "");
    EXPECT_EQ(readFile(theirs), kLastSave);
}

// As many links in a row as the kernel follows, and not one more.
TEST_F(PosixStore, FollowsFortyLinksInARow) {
    write(kPlayedOnce);
    std::string previous = "save.sav";
    for (int n = 1; n <= 41; ++n) {
        const std::string name = "link" + std::to_string(n);
        fs::create_symlink(previous, dir_ / name);
        previous = name;
    }
    Form1State s = state_;
    EXPECT_FALSE(Load(s, store_, (dir_ / "link40").string()));
    const auto failure = Load(s, store_, (dir_ / "link41").string());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->problem, Problem::LinkLoop);
}

// A link in the root folder is followed too: its folder is "/", not "".
// No test may write to "/", so the system is told of a link there.
TEST_F(PosixStore, FollowsALinkInTheRootFolder) {
    static constexpr std::string_view kLink = "/fartolet-save";
    class LinkInRoot final : public SystemCalls {
    public:
        explicit LinkInRoot(std::string target) : target_(std::move(target)) {}
        int lstat(const char *path, struct stat *info) override {
            if (std::string_view(path) != kLink)
                return SystemCalls::lstat(path, info);
            *info = {};
            info->st_mode = S_IFLNK | 0777;
            info->st_uid = ::geteuid();
            return 0;
        }
        ssize_t readlink(const char *path, char *buffer, std::size_t size) override {
            if (std::string_view(path) != kLink)
                return SystemCalls::readlink(path, buffer, size);
            const std::size_t n = std::min(size, target_.size());
            target_.copy(buffer, n);
            return static_cast<ssize_t>(n);
        }

    private:
        std::string target_;
    };
    write(kPlayedOnce);
    const fs::path link = dir_ / "link.sav";
    fs::create_symlink(kLink, link);
    PosixFileStore store(std::make_unique<LinkInRoot>(path_));
    Form1State s = state_;
    ASSERT_FALSE(Load(s, store, link.string()));
    EXPECT_EQ(s.TextBox1, "99");
}

} // namespace
