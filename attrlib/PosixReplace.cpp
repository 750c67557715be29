// Replacing an output over POSIX calls. Paths are UTF-8 at this boundary.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "SystemReplace.h"

namespace halvane {

namespace {

QuorString errnoText(int err) { return QuorString::fromUtf8(std::strerror(err)); }

int descriptor(SystemFile file) { return static_cast<int>(file.handle); }

// The folder part of a path, with its final '/', or "" for a bare name.
std::string folderPart(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows symbolic links to the name of the file they lead to, which need
// not exist. Fails as opening would on a loop.
bool followLinks(std::string& path, struct stat& st, bool& exists, int& err) {
    for (int hops = 0; hops < 40; ++hops) {
        if (lstat(path.c_str(), &st) != 0) {
            exists = false;
            if (errno == ENOENT) return true;
            err = errno;
            return false;
        }
        exists = true;
        if (!S_ISLNK(st.st_mode)) return true;
        char target[PATH_MAX];
        ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0) {
            err = errno;
            return false;
        }
        std::string next(target, size_t(n));
        path = next.starts_with('/') ? next : folderPart(path) + next;
    }
    err = ELOOP;
    return false;
}

// Six characters that differ between calls and between processes.
std::string uniqueSuffix() {
    static std::atomic<uint64_t> counter{0};
    static const uint64_t process = uint64_t(getpid());  // a name taken anyway is tried again
    uint64_t x = process * 0x9E3779B97F4A7C15ull ^
                 uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 (counter.fetch_add(1, std::memory_order_relaxed) * 0xBF58476D1CE4E5B9ull);
    x ^= x >> 31;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 29;
    static const char kDigits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string s;
    for (int i = 0; i < 6; ++i, x /= 62) s.push_back(kDigits[x % 62]);
    return s;
}

// A file name of at most 255 bytes with the suffix added: long names are
// cut, at a character's start.
std::string temporaryBase(const std::string& name) {
    constexpr size_t kKept = 200;
    if (name.size() <= kKept) return name;
    size_t cut = kKept;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

bool openExisting(const QuorString& path, int access, SystemFile& file, QuorString& reason) {
    int fd = ::open(path.toUtf8().c_str(), access | O_CLOEXEC);
    if (fd < 0) {
        reason = errnoText(errno);
        return false;
    }
    file.handle = fd;
    file.sizeWhenOpened = -1;
    return true;
}

}  // namespace

bool systemFindTarget(const QuorString& path, SystemTarget& target, QuorString& reason) {
    if (path.indexOf(u'\0') != QuorString::npos) {
        reason = errnoText(EINVAL);
        return false;
    }
    std::string name = path.toUtf8();
    struct stat st;
    bool exists = false;
    int err = 0;
    if (!followLinks(name, st, exists, err)) {
        reason = errnoText(err);
        return false;
    }
    target.name = QuorString::fromUtf8(name);
    target.exists = exists && S_ISREG(st.st_mode);
    target.special = exists && !S_ISREG(st.st_mode);
    if (exists && S_ISDIR(st.st_mode)) {
        // As opening it for writing would fail, errno included.
        errno = EISDIR;
        reason = errnoText(EISDIR);
        return false;
    }
    return true;
}

bool systemCreateBeside(const SystemTarget& target, SystemFile& file, QuorString& temporary, bool& refused,
                        QuorString& reason) {
    refused = false;
    std::string name = target.name.toUtf8();
    std::string folder = folderPart(name);
    std::string base = temporaryBase(name.substr(folder.size()));
    struct stat old;
    bool like = target.exists && stat(name.c_str(), &old) == 0;
#ifdef O_TMPFILE
    if (!target.exists) {
        // A new output needs no name of its own: one directory change fewer,
        // and none to clean up. Where the file system cannot, a name it is.
        int fd = ::open(folder.empty() ? "." : folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
        if (fd >= 0) {
            file.handle = fd;
            file.sizeWhenOpened = -1;
            temporary.clear();
            return true;
        }
    }
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = folder + "." + base + ".halvane-" + uniqueSuffix();
        // Created private, then given the old file's bits: a new output gets
        // what the umask leaves, as a file opened for writing would.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, like ? 0600 : 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            refused = errno == EACCES || errno == EPERM || errno == EROFS;
            reason = errnoText(errno);
            return false;
        }
        if (like) {
            // Owner and group where the process may give them away; the bits
            // after, as a change of owner clears set-id bits. Should either
            // fail, the new file stays the process's own, as a new output.
            bool owned = geteuid() != 0 || fchown(fd, old.st_uid, old.st_gid) == 0;
            int ignored = fchmod(fd, old.st_mode & (owned ? 07777 : 0777));
            (void)ignored;
        }
        file.handle = fd;
        file.sizeWhenOpened = -1;
        temporary = QuorString::fromUtf8(candidate);
        return true;
    }
    reason = errnoText(EEXIST);
    return false;
}

bool systemOpenOld(const QuorString& path, SystemFile& file, QuorString& reason) {
    return openExisting(path, O_RDONLY, file, reason);
}

bool systemOpenInPlace(const QuorString& path, SystemFile& file, QuorString& reason) {
    return openExisting(path, O_WRONLY, file, reason);
}

bool systemLink(SystemFile file, const QuorString& target, QuorString& reason) {
    std::string self = "/proc/self/fd/" + std::to_string(descriptor(file));
    std::string name = target.toUtf8();
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    int err = errno;
#ifdef AT_EMPTY_PATH
    // Without /proc, a process with the privilege links the descriptor itself.
    if (err == ENOENT && linkat(descriptor(file), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return true;
#endif
    reason = errnoText(err);
    return false;
}

bool systemRename(const QuorString& temporary, const QuorString& target, QuorString& reason) {
    if (::rename(temporary.toUtf8().c_str(), target.toUtf8().c_str()) == 0) return true;
    reason = errnoText(errno);
    return false;
}

void systemRemove(const QuorString& path) { ::unlink(path.toUtf8().c_str()); }

bool systemReadAt(SystemFile file, uint64_t offset, unsigned char* out, size_t count, size_t& got, QuorString& reason) {
    for (;;) {
        ssize_t r = ::pread(descriptor(file), out, count, off_t(offset));
        if (r >= 0) {
            got = size_t(r);
            return true;
        }
        if (errno != EINTR) {
            reason = errnoText(errno);
            return false;
        }
    }
}

bool systemSeek(SystemFile file, uint64_t offset, QuorString& reason) {
    if (lseek(descriptor(file), off_t(offset), SEEK_SET) >= 0) return true;
    reason = errnoText(errno);
    return false;
}

bool systemTruncate(SystemFile file, uint64_t size, QuorString& reason) {
    if (ftruncate(descriptor(file), off_t(size)) == 0) return true;
    reason = errnoText(errno);
    return false;
}

bool systemTouch(SystemFile file, QuorString& reason) {
    if (futimens(descriptor(file), nullptr) == 0) return true;
    reason = errnoText(errno);
    return false;
}

}  // namespace halvane
