// IFile over POSIX descriptors. Beneath the small reads and writes that the
// converters make, this layer moves data in 64 KB blocks to save system
// calls; the bytes that reach the disk are the same.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "attrlib/IFile.h"
#include "attrlib/QuorException.h"

namespace {

constexpr size_t kBlock = 64 * 1024;
const char16_t* const kSource = u"attrlib/PosixFile";

QuorString errnoText(int err) { return QuorString::fromUtf8(std::strerror(err)); }

class PosixFile final : public IFile {
public:
    PosixFile(int fd, const QuorString& path, bool writing)
        : fd_(fd), path_(path), writing_(writing), block_(new unsigned char[kBlock]) {}

    ~PosixFile() override {
        if (fd_ < 0) return;
        if (writing_) {
            try {
                drain();
            } catch (QuorException* e) {
                delete e;
            }
        }
        ::close(fd_);
    }

    void close() override {
        if (fd_ < 0) return;
        int fd = fd_;
        if (writing_) {
            try {
                drain();
            } catch (...) {
                fd_ = -1;
                ::close(fd);
                throw;
            }
        }
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR)
            throw new QuorException(kSource, __LINE__, nullptr, u"Cannot close file '%s': %s", path_,
                                    errnoText(errno));
    }

    size_t read(void* buffer, size_t itemSize, size_t count) override {
        if (fd_ < 0 || itemSize != 1) {
            if (fd_ < 0) throw new QuorException(kSource, __LINE__, nullptr, u"Read from closed file '%s'", path_);
            return readItems(buffer, itemSize, count);
        }
        unsigned char* out = static_cast<unsigned char*>(buffer);
        if (have_ == used_) {
            if (count >= kBlock) return rawRead(out, count);
            have_ = rawRead(block_.get(), kBlock);
            used_ = 0;
            if (have_ == 0) return 0;
        }
        size_t n = std::min(count, have_ - used_);
        std::memcpy(out, block_.get() + used_, n);
        used_ += n;
        return n;
    }

    void write(const void* buffer, size_t itemSize, size_t count) override {
        if (fd_ < 0) throw new QuorException(kSource, __LINE__, nullptr, u"Write to closed file '%s'", path_);
        size_t n = itemSize * count;
        const unsigned char* in = static_cast<const unsigned char*>(buffer);
        if (used_ + n <= kBlock) {
            std::memcpy(block_.get() + used_, in, n);
            used_ += n;
            return;
        }
        drain();
        if (n >= kBlock) {
            rawWrite(in, n);
            return;
        }
        std::memcpy(block_.get(), in, n);
        used_ = n;
    }

    int64_t size() override {
        struct stat st;
        if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
        return static_cast<int64_t>(st.st_size);
    }

private:
    // Whole items only, for callers that pass an item size other than 1.
    size_t readItems(void* buffer, size_t itemSize, size_t count) {
        if (itemSize == 0) return 0;
        unsigned char* out = static_cast<unsigned char*>(buffer);
        size_t total = itemSize * count, got = 0;
        while (got < total) {
            size_t n = read(out + got, 1, total - got);
            if (n == 0) break;
            got += n;
        }
        return got / itemSize;
    }

    size_t rawRead(unsigned char* out, size_t count) {
        for (;;) {
            ssize_t r = ::read(fd_, out, count);
            if (r >= 0) return static_cast<size_t>(r);
            if (errno != EINTR)
                throw new QuorException(kSource, __LINE__, nullptr, u"Cannot read file '%s': %s", path_,
                                        errnoText(errno));
        }
    }

    void rawWrite(const unsigned char* in, size_t n) {
        while (n > 0) {
            ssize_t r = ::write(fd_, in, n);
            if (r < 0) {
                if (errno == EINTR) continue;
                throw new QuorException(kSource, __LINE__, nullptr, u"Cannot write file '%s': %s", path_,
                                        errnoText(errno));
            }
            in += r;
            n -= static_cast<size_t>(r);
        }
    }

    // Pushes out the write block. On failure the block is dropped, so a
    // later drain cannot report the same bytes twice.
    void drain() {
        size_t n = used_;
        used_ = 0;
        rawWrite(block_.get(), n);
    }

    int fd_;
    QuorString path_;
    bool writing_;
    std::unique_ptr<unsigned char[]> block_;
    size_t used_ = 0;  // writing: bytes held; reading: bytes handed out
    size_t have_ = 0;  // reading: bytes in the block
};

IFile* openFile(const QuorString& path, int mode, int& err) {
    std::string name = path.toUtf8();
    if (mode != eFileOpenRead && mode != eFileOpenWrite) {
        err = EINVAL;
        return nullptr;
    }
    bool writing = mode == eFileOpenWrite;
    int fd = writing ? ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)
                     : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        err = EISDIR;
        return nullptr;
    }
    return new PosixFile(fd, path, writing);
}

}  // namespace

IFile* QuorOpenFile(const QuorString& path, eFileOpenMode mode) { return QuorOpenFile(path, int(mode)); }

IFile* QuorOpenFile(const QuorString& path, int mode) {
    int err = 0;
    IFile* f = openFile(path, mode, err);
    if (!f)
        throw new QuorException(kSource, __LINE__, nullptr, u"Cannot open file '%s': %s", path, errnoText(err));
    return f;
}

IFile* QuorOpenFileNoThrow(const QuorString& path, eFileOpenMode mode) { return QuorOpenFileNoThrow(path, int(mode)); }

IFile* QuorOpenFileNoThrow(const QuorString& path, int mode) {
    int err = 0;
    return openFile(path, mode, err);
}
