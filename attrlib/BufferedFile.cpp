// IFile over the system's file calls (SystemFile.h). Beneath the small reads
// and writes that the converters make, this layer moves data in 64 KB blocks
// to save system calls; the bytes that reach the disk are the same.
#include <algorithm>
#include <cstring>
#include <memory>

#include "FileBlock.h"
#include "ReplacingOutput.h"
#include "SystemFile.h"
#include "halvane/Error.h"
#include "halvane/IFile.h"
#include "halvane/QuorException.h"

namespace halvane {

namespace {

constexpr size_t kBlock = kFileBlock;

class BufferedFile final : public IFile {
public:
    BufferedFile(SystemFile file, const QuorString& path, bool writing)
        : file_(file), path_(path), writing_(writing), block_(takeFileBlock()) {}
    // An output that takes its name only when closed without error.
    BufferedFile(std::unique_ptr<ReplacingOutput> replacing, const QuorString& path)
        : file_{-1}, path_(path), writing_(true), block_(takeFileBlock()), replacing_(std::move(replacing)) {}

    ~BufferedFile() override {
        // Released without close(): a replacing output is given up, and the
        // old file stays as it was.
        if (!open_ || replacing_) return;
        if (writing_) {
            halvane::catchRecords([&] { drain(); });
        }
        QuorString ignored;
        systemClose(file_, ignored);
    }

    void close() override {
        if (!open_) return;
        open_ = false;
        if (replacing_) {
            drain();
            replacing_->commit();
            return;
        }
        if (writing_) {
            try {
                drain();
            } catch (...) {
                QuorString ignored;
                systemClose(file_, ignored);
                throw;
            }
        }
        QuorString reason;
        if (!systemClose(file_, reason)) throw new QuorException(nullptr, u"Cannot close file '%s': %s", path_, reason);
    }

    size_t read(void* buffer, size_t itemSize, size_t count) override {
        if (!open_ || itemSize != 1) {
            if (!open_) throw new QuorException(nullptr, u"Read from closed file '%s'", path_);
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
        if (!open_) throw new QuorException(nullptr, u"Write to closed file '%s'", path_);
        size_t n = itemSize * count;
        const unsigned char* in = static_cast<const unsigned char*>(buffer);
        if (used_ > 0) {
            if (n <= kBlock - used_) {
                std::memcpy(block_.get() + used_, in, n);
                used_ += n;
                return;
            }
            drain();
        }
        // With nothing held, a block or more goes to the system as it is:
        // copying it into the block first would only add a copy.
        if (n >= kBlock) {
            rawWrite(in, n);
            return;
        }
        std::memcpy(block_.get(), in, n);
        used_ = n;
    }

    int64_t size() override {
        if (!open_ || replacing_) return -1;
        if (!writing_ && file_.sizeWhenOpened >= 0) return file_.sizeWhenOpened;
        return systemSize(file_);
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
        if (atKnownEnd_) return 0;
        size_t got = 0;
        QuorString reason;
        if (!systemRead(file_, out, count, got, reason))
            throw new QuorException(nullptr, u"Cannot read file '%s': %s", path_, reason);
        // A regular file that has given every byte it held when opened, the
        // last of them in fewer than asked for, is at its end: the read that
        // would only say so is saved (one per small file in a list).
        fromSystem_ += got;
        atKnownEnd_ = got < count && file_.sizeWhenOpened > 0 && fromSystem_ == uint64_t(file_.sizeWhenOpened);
        return got;
    }

    void rawWrite(const unsigned char* in, size_t n) {
        if (replacing_) {
            replacing_->write(in, n);
            return;
        }
        QuorString reason;
        if (!systemWrite(file_, in, n, reason))
            throw new QuorException(nullptr, u"Cannot write file '%s': %s", path_, reason);
    }

    // Pushes out the write block. On failure the block is dropped, so a
    // later drain cannot report the same bytes twice.
    void drain() {
        size_t n = used_;
        used_ = 0;
        rawWrite(block_.get(), n);
    }

    SystemFile file_;
    QuorString path_;
    bool writing_;
    bool open_ = true;
    FileBlock block_;
    size_t used_ = 0;          // writing: bytes held; reading: bytes handed out
    size_t have_ = 0;          // reading: bytes in the block
    uint64_t fromSystem_ = 0;  // reading: bytes the system has given
    bool atKnownEnd_ = false;
    std::unique_ptr<ReplacingOutput> replacing_;
};

IFile* openFile(const QuorString& path, int mode, QuorString& reason) {
    if (mode == eFileOpenReplace) {
        auto replacing = std::make_unique<ReplacingOutput>(path);
        if (!replacing->open(reason)) return nullptr;
        return new BufferedFile(std::move(replacing), path);
    }
    if (mode != eFileOpenRead && mode != eFileOpenWrite) {
        reason = u"Invalid open mode";
        return nullptr;
    }
    bool writing = mode == eFileOpenWrite;
    SystemFile file;
    if (!systemOpen(path, writing, file, reason)) return nullptr;
    return new BufferedFile(file, path, writing);
}

}  // namespace

IFile* QuorOpenStandardStream(eFileOpenMode mode) {
    bool writing = mode == eFileOpenWrite;
    QuorString name(writing ? u"standard output" : u"standard input");
    SystemFile file;
    QuorString reason;
    if (!systemStandard(writing, file, reason)) throw new QuorException(nullptr, u"Cannot open %s: %s", name, reason);
    return new BufferedFile(file, name, writing);
}

IFile* QuorOpenFile(const QuorString& path, eFileOpenMode mode) { return QuorOpenFile(path, int(mode)); }

IFile* QuorOpenFile(const QuorString& path, int mode) {
    QuorString reason;
    IFile* f = openFile(path, mode, reason);
    if (!f) throw new QuorException(nullptr, u"Cannot open file '%s': %s", path, reason);
    return f;
}

IFile* QuorOpenFileNoThrow(const QuorString& path, eFileOpenMode mode) { return QuorOpenFileNoThrow(path, int(mode)); }

IFile* QuorOpenFileNoThrow(const QuorString& path, int mode) {
    QuorString reason;
    return openFile(path, mode, reason);
}

}  // namespace halvane
