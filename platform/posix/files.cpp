// The file calls of platform/files.h on POSIX: open(2) with O_NOFOLLOW, and O_EXCL for a new file.
// Pairs with platform/files.h; linked wherever the client's utilities are (the server, the tests).
// Supports: plain files only (a FIFO at the name is refused without waiting for a reader).
// Does not check the folders on the way: only the last part of the name may not be a link.
#include "platform/files.h"

#include <fcntl.h>     // Required for: open, fcntl, O_NOFOLLOW, O_EXCL
#include <sys/stat.h>  // Required for: fstat, fchmod, S_ISREG
#include <unistd.h>    // Required for: close, unlink

#include <cstdio>   // Required for: std::rename
#include <cerrno>   // Required for: errno
#include <cstring>  // Required for: std::strerror

namespace plat {

namespace {

void SayWhy(std::string* why, const char* what, int error) {
    if (why == nullptr) return;
    *why = std::string(what) + ": " + std::strerror(error) + " (errno " + std::to_string(error) + ")";
}

}  // namespace

std::FILE* OpenFileForWriting(const std::string& path, FileOpen how, std::string* why, FileReaders readers,
                              const std::string& modeOf) {
    const bool ownerOnly = readers == FileReaders::OwnerOnly;
    // O_NONBLOCK: a FIFO planted at the name would otherwise hold this thread until a reader comes.
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    if (how == FileOpen::CreateNew) flags |= O_EXCL;
    if (how == FileOpen::Append) flags |= O_APPEND;
    const int fd = ::open(path.c_str(), flags, ownerOnly ? 0600 : 0666);
    if (fd < 0) {
        // ELOOP is what O_NOFOLLOW gives for a link.
        SayWhy(why, errno == ELOOP ? "it is a symbolic link" : "open failed", errno);
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        SayWhy(why, "not a plain file", EINVAL);
        ::close(fd);
        return nullptr;
    }
    if (ownerOnly) {
        // Never wider than 0600, and no wider than the file it stands for or was: a stricter mode
        // the player gave it is kept.
        mode_t mode = info.st_mode & 0600;
        struct stat like {};
        if (!modeOf.empty() && ::stat(modeOf.c_str(), &like) == 0 && S_ISREG(like.st_mode)) mode &= like.st_mode;
        if ((info.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0) {
            // A file of another owner, written in place: its mode is not ours to change. The
            // stream is still given, with `why` saying so for the caller's log.
            SayWhy(why, "its mode cannot be narrowed to the owner's", errno);
            if (how == FileOpen::CreateNew) {
                ::close(fd);
                return nullptr;
            }
        }
    }
    // Emptied only now that it is known to be a plain file of our own name.
    if (how == FileOpen::Truncate && ::ftruncate(fd, 0) != 0) {
        SayWhy(why, "cannot empty it", errno);
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, how == FileOpen::Append ? "ab" : "wb");
    if (file == nullptr) {
        SayWhy(why, "fdopen failed", errno);
        ::close(fd);
    }
    return file;
}

bool RemoveFileEntry(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

bool ReplaceFileEntry(const std::string& from, const std::string& to, std::string* why) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    SayWhy(why, "rename failed", errno);
    return false;
}

}  // namespace plat
