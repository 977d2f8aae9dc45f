// The file system as the saved game needs it: replace a file whole, or read
// the first bytes of one. Tests put a failing writer in to see what a full
// disk or a broken medium leaves behind.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace fartolet::savegame {

enum class FileProblem {
    None,
    NotFound,    // no such file, or a link that leads nowhere
    NotAFile,    // a directory, a device, a pipe ...
    NoAccess,    // no permission, or a read-only file system
    NoSpace,     // the disk or the quota is full
    Failed,      // any other error of the system
};

struct FileError {
    FileProblem problem = FileProblem::None;
    int error = 0; // errno, where the system gave one
};

struct ReadResult {
    FileError error;
    std::string bytes;
    bool wholeFile = false; // false when the file goes on past the bytes read
};

class FileStore {
public:
    virtual ~FileStore() = default;
    // Puts `bytes` in place of the file, all of them or none: the old file
    // stays as it was until the new one is completely written.
    virtual FileError Replace(const std::string &path, std::string_view bytes) = 0;
    virtual ReadResult ReadHead(const std::string &path, std::size_t maxBytes) = 0;
};

// The real thing, through POSIX calls: a temporary file beside the target,
// flushed to the disk, then renamed over it.
class PosixFileStore final : public FileStore {
public:
    using WriteCall = std::function<ssize_t(int fd, const void *data, std::size_t size)>;

    PosixFileStore();
    explicit PosixFileStore(WriteCall write);

    FileError Replace(const std::string &path, std::string_view bytes) override;
    ReadResult ReadHead(const std::string &path, std::size_t maxBytes) override;

private:
    WriteCall write_;
};

} // namespace fartolet::savegame
