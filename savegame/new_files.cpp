// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "new_files.h"

#include "follow_links.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace fartolet::savegame {

namespace {

constexpr std::string_view kNameMark = ".fartolet-";
constexpr std::size_t kNameLetters = 12;
constexpr std::string_view kNameEnd = ".tmp";
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";

bool sameFile(const struct stat &a, const struct stat &b) { return a.st_ino == b.st_ino && a.st_dev == b.st_dev; }

std::string baseOf(const std::string &target) {
    const auto slash = target.rfind('/');
    return slash == std::string::npos ? target : target.substr(slash + 1);
}

} // namespace

std::string NewFileName(SystemCalls &calls, const std::string &target) {
    std::string name = target + std::string(kNameMark);
    std::uint64_t value = (std::uint64_t{calls.random()} << 32) | calls.random();
    for (std::size_t i = 0; i < kNameLetters; ++i) {
        name += kLetters[value % kLetters.size()];
        value /= kLetters.size();
    }
    return name + std::string(kNameEnd);
}

bool IsNewFileName(const std::string &name, const std::string &base) {
    const std::size_t letters = base.size() + kNameMark.size();
    if (name.size() != letters + kNameLetters + kNameEnd.size() || name.compare(0, base.size(), base) != 0 ||
        name.compare(base.size(), kNameMark.size(), kNameMark) != 0 ||
        name.compare(letters + kNameLetters, kNameEnd.size(), kNameEnd) != 0)
        return false;
    return name.find_first_not_of(kLetters, letters) == letters + kNameLetters;
}

std::variant<NewFile, Failure> LockNewFile(SystemCalls &calls, int fd, const std::string &name) {
    int locked = 0;
    do
        locked = calls.flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        if (errno == EWOULDBLOCK)
            return NewFile::Lost;
        if (!NoLocks(errno))
            return FailureFrom(errno, Problem::SystemError);
    }
    if (name.empty())
        return NewFile::Ours;
    struct stat opened {};
    struct stat named {};
    if (calls.fstat(fd, &opened) != 0)
        return FailureFrom(errno, Problem::SystemError);
    if (calls.lstat(name.c_str(), &named) != 0)
        return errno == ENOENT ? std::variant<NewFile, Failure>(NewFile::Lost)
                               : FailureFrom(errno, Problem::SystemError);
    return opened.st_nlink > 0 && sameFile(named, opened) ? NewFile::Ours : NewFile::Lost;
}

void ClearLeftovers(SystemCalls &calls, const std::string &target) {
    const std::string folder = DirectoryOf(target);
    const std::string base = baseOf(target);
    for (const std::string &name : calls.names(folder.c_str())) {
        if (!IsNewFileName(name, base))
            continue;
        const std::string path = folder + "/" + name;
        struct stat seen {};
        if (calls.lstat(path.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode) || seen.st_uid != calls.geteuid() ||
            seen.st_nlink != 1 || seen.st_mtime + kLeftoverAge >= calls.now())
            continue;
        const int fd = calls.open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
        if (fd < 0)
            continue;
        struct stat opened {};
        struct stat still {};
        if (calls.fstat(fd, &opened) == 0 && sameFile(opened, seen) && calls.flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            calls.lstat(path.c_str(), &still) == 0 && sameFile(still, seen))
            calls.unlink(path.c_str());
        calls.close(fd);
    }
}

std::vector<std::string> NewFilesBeside(SystemCalls &calls, const std::string &target) {
    const std::string base = baseOf(target);
    std::vector<std::string> found;
    for (std::string &name : calls.names(DirectoryOf(target).c_str()))
        if (IsNewFileName(name, base))
            found.push_back(std::move(name));
    return found;
}

} // namespace fartolet::savegame
