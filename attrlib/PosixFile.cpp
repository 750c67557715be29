// The system's file calls over POSIX descriptors. Paths are UTF-8 at this
// boundary.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "SystemFile.h"

namespace halvane {

namespace {

QuorString errnoText(int err) { return QuorString::fromUtf8(std::strerror(err)); }

int descriptor(SystemFile file) { return static_cast<int>(file.handle); }

}  // namespace

bool systemOpen(const QuorString& path, bool writing, SystemFile& file, QuorString& reason) {
    // The system would stop at a NUL and open some other file.
    if (path.indexOf(u'\0') != QuorString::npos) {
        reason = errnoText(EINVAL);
        return false;
    }
    std::string name = path.toUtf8();
    int fd = writing ? ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)
                     : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = errnoText(errno);
        return false;
    }
    file.handle = fd;
    file.sizeWhenOpened = -1;
    // A directory opens for reading (never for writing): refuse it here. The
    // same look gives a regular file's size, which readers ask for next.
    struct stat st;
    if (!writing && fstat(fd, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            ::close(fd);
            reason = errnoText(EISDIR);
            return false;
        }
        if (S_ISREG(st.st_mode)) file.sizeWhenOpened = static_cast<int64_t>(st.st_size);
    }
    return true;
}

bool systemStandard(bool writing, SystemFile& file, QuorString& reason) {
    int fd = fcntl(writing ? STDOUT_FILENO : STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        reason = errnoText(errno);
        return false;
    }
    file.handle = fd;
    return true;
}

bool systemRead(SystemFile file, unsigned char* out, size_t count, size_t& got, QuorString& reason) {
    for (;;) {
        ssize_t r = ::read(descriptor(file), out, count);
        if (r >= 0) {
            got = static_cast<size_t>(r);
            return true;
        }
        if (errno != EINTR) {
            reason = errnoText(errno);
            return false;
        }
    }
}

bool systemWrite(SystemFile file, const unsigned char* in, size_t count, QuorString& reason) {
    while (count > 0) {
        ssize_t r = ::write(descriptor(file), in, count);
        if (r < 0) {
            if (errno == EINTR) continue;
            reason = errnoText(errno);
            return false;
        }
        in += r;
        count -= static_cast<size_t>(r);
    }
    return true;
}

bool systemClose(SystemFile file, QuorString& reason) {
    // After EINTR the descriptor is gone all the same; nothing was lost.
    if (::close(descriptor(file)) == 0 || errno == EINTR) return true;
    reason = errnoText(errno);
    return false;
}

int64_t systemSize(SystemFile file) {
    struct stat st;
    if (fstat(descriptor(file), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

}  // namespace halvane
