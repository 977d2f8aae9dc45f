// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the suites of Save, Load and the file store share: a scratch folder
// of each test's own, stand-ins for the system calls, and a second user.
#pragma once

#include "savegame/save_load.h"

#include "game/spin_cycle.h"
#include "../game/scripted_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fartolet::testing::savegame {

namespace fs = std::filesystem;
using namespace ::fartolet::savegame;
using fartolet::game::CycleState;
using fartolet::game::Form1State;
using fartolet::game::Symbol;

// Users for the cases that need more than one. Any numbers do; they need no
// entry in the user database.
inline constexpr uid_t kPlayer = 65534;
inline constexpr uid_t kOtherUser = 65533;
inline constexpr gid_t kTeam = 65530; // a group that both share

// Fails the n-th call of a kind with an error, or ends the process there as
// a kill would; every other call goes to the system. It also counts the
// closes of descriptors that the save does not hold: in a program with
// threads, such a close takes a file away from another thread.
class FailingCalls final : public SystemCalls {
public:
    struct Fault {
        std::string call;
        int nth = 1;
        int error = 0; // 0: the process is killed at this call
    };
    explicit FailingCalls(std::vector<Fault> faults) : faults_(std::move(faults)) {}

    int open(const char *path, int flags, mode_t mode) override {
        if (at("open"))
            return -1;
        const int fd = SystemCalls::open(path, flags, mode);
        if (fd >= 0)
            held_.insert(fd);
        return fd;
    }
    int fstat(int fd, struct stat *info) override { return at("fstat") ? -1 : SystemCalls::fstat(fd, info); }
    ssize_t readlink(const char *path, char *buffer, std::size_t size) override {
        return at("readlink") ? -1 : SystemCalls::readlink(path, buffer, size);
    }
    ssize_t read(int fd, void *data, std::size_t size) override {
        return at("read") ? -1 : SystemCalls::read(fd, data, size);
    }
    ssize_t pwrite(int fd, const void *data, std::size_t size, off_t offset) override {
        return at("pwrite") ? -1 : SystemCalls::pwrite(fd, data, size, offset);
    }
    int ftruncate(int fd, off_t length) override { return at("ftruncate") ? -1 : SystemCalls::ftruncate(fd, length); }
    int fchmod(int fd, mode_t mode) override { return at("fchmod") ? -1 : SystemCalls::fchmod(fd, mode); }
    int fsync(int fd) override { return at("fsync") ? -1 : SystemCalls::fsync(fd); }
    int link(int fd, const char *path) override { return at("link") ? -1 : SystemCalls::link(fd, path); }
    int rename(const char *from, const char *to) override {
        return at("rename") ? -1 : SystemCalls::rename(from, to);
    }
    int unlink(const char *path) override { return at("unlink") ? -1 : SystemCalls::unlink(path); }
    int dup(int fd) override {
        const int copy = SystemCalls::dup(fd);
        if (copy >= 0)
            held_.insert(copy);
        return copy;
    }
    int close(int fd) override {
        strayCloses_ += held_.erase(fd) == 0;
        if (at("close")) {
            SystemCalls::close(fd); // a failed close still releases the descriptor
            return -1;
        }
        return SystemCalls::close(fd);
    }
    int strayCloses() const { return strayCloses_; }
    // How often the call was made.
    int count(const std::string &call) const {
        const auto found = counts_.find(call);
        return found == counts_.end() ? 0 : found->second;
    }

private:
    bool at(const std::string &call) {
        const int n = ++counts_[call];
        for (const Fault &fault : faults_) {
            if (fault.call == call && fault.nth == n) {
                if (fault.error == 0)
                    ::_exit(0);
                errno = fault.error;
                return true;
            }
        }
        return false;
    }

    std::vector<Fault> faults_;
    std::map<std::string, int> counts_;
    std::set<int> held_;
    int strayCloses_ = 0;
};

// A file system without unnamed files (vfat through FUSE, so likely NFS):
// each new file has its name from the start.
class WithoutUnnamedFiles : public SystemCalls {
public:
    int open(const char *path, int flags, mode_t mode) override {
        if ((flags & O_TMPFILE) == O_TMPFILE) {
            errno = EOPNOTSUPP;
            return -1;
        }
        return SystemCalls::open(path, flags, mode);
    }
};

inline PosixFileStore failing(std::vector<FailingCalls::Fault> faults) {
    return PosixFileStore(std::make_unique<FailingCalls>(std::move(faults)));
}

inline const std::string kNoSecondUser = "this system lets the tests become no other user";

// Runs `body` as the given user, a member of `groups` besides his own, in a
// child process when the tests run as root, so that the kernel's permission
// checks apply. The body returns what
// went wrong, or nothing.
inline std::string runAs(uid_t user, const std::function<std::string()> &body, const std::vector<gid_t> &groups = {}) {
    if (::geteuid() != 0)
        return body(); // already an ordinary user
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        std::string result;
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(user, user, user) != 0 ||
            ::setresuid(user, user, user) != 0)
            result = kNoSecondUser;
        else
            result = body();
        [[maybe_unused]] const auto written = ::write(pipeFds[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string result;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        result.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return result;
}

inline std::string describe(const std::optional<Failure> &failure) {
    return failure ? "problem " + std::to_string(static_cast<int>(failure->problem)) + ", previous " +
                         std::to_string(static_cast<int>(failure->previous))
                   : "success";
}

// A save.sav that is not the player's, and one call that fails.
class OthersFile final : public SystemCalls {
public:
    OthersFile(const char *call, int error) : call_(call), error_(error) {}
    uid_t geteuid() override { return ::geteuid() + 1; } // the file is not the player's
    int open(const char *path, int flags, mode_t mode) override {
        if (call_ == std::string("open") && opens_++ == 0) {
            errno = error_;
            return -1;
        }
        return SystemCalls::open(path, flags, mode);
    }
    int rename(const char *from, const char *to) override {
        if (call_ == std::string("rename")) {
            errno = error_;
            return -1;
        }
        return SystemCalls::rename(from, to);
    }

private:
    const char *call_;
    int error_;
    int opens_ = 0;
};

class SaveLoad : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("fartolet-save-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "save.sav").string();
        fartolet::game::StartUp(state_);
    }
    void TearDown() override {
        std::error_code ignored;
        for (const auto &entry : fs::recursive_directory_iterator(dir_, ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, ignored);
        fs::permissions(dir_, fs::perms::owner_all, ignored);
        fs::remove_all(dir_, ignored);
    }

    // A folder of the player's, inside the scratch folder, that the player
    // can reach whoever runs the tests.
    fs::path playerFolder(const char *name) {
        fs::permissions(dir_, fs::perms::all);
        const fs::path folder = dir_ / name;
        fs::create_directory(folder);
        if (::geteuid() == 0)
            [[maybe_unused]] const int ignored = ::chown(folder.c_str(), kPlayer, kPlayer);
        return folder;
    }

    void write(const std::string &bytes, const std::string &path = {}) const {
        std::ofstream(path.empty() ? path_ : path, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string readFile(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::string read() const { return readFile(path_); }
    // The whole save, as Load reads it; empty where it cannot be read.
    std::string readThrough(FileStore &store) const {
        const ReadResult result = store.ReadHead(path_, kMaxReadBytes);
        return result.failure || !result.wholeFile ? std::string() : result.bytes;
    }
    // Makes every file but the save look an hour old, as what a killed save
    // left is by the next save, most times.
    void ageLeftovers() const {
        for (const auto &entry : fs::directory_iterator(dir_))
            if (entry.path() != path_)
                fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    Form1State playedOnce() {
        Form1State s = state_;
        fartolet::game::Reset(s);
        fartolet::testing::ScriptedRandom random;
        random.Queue(Symbol::Lemon, Symbol::Grapes, Symbol::Apple);
        fartolet::game::Spin(s);
        fartolet::game::Stop(s, random);
        return s;
    }

    fs::path dir_;
    std::string path_;
    Form1State state_;
    PosixFileStore store_;
};

inline const std::string kLastSave = "last good save\r\n\r\n\r\n\r\n";
inline const std::string kPlayedOnce = " 99\r\n 1\r\n0\r\n0\r\n";

} // namespace fartolet::testing::savegame
