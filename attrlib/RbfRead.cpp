// Reading an RBF file into memory. The header is read and checked first, so
// that a short file claiming a huge content is refused before anything the
// size of that claim is allocated.
#include <cstring>

#include "RbfImage.h"
#include "ReadRest.h"
#include "halvane/IFile.h"
#include "halvane/QuorException.h"

namespace halvane {

namespace {

// Reads until `count` bytes arrived or the file ended; returns the count read.
uint64_t readFully(IFile* file, unsigned char* to, uint64_t count) {
    uint64_t have = 0;
    while (have < count) {
        size_t got = file->read(to + have, 1, static_cast<size_t>(count - have));
        if (got == 0) break;
        have += got;
    }
    return have;
}

void checkHeader(const unsigned char* h, uint64_t have) {
    if (have < kRbfHeaderSize)
        throw new QuorException(nullptr, u"the file holds %lu bytes, too few for the %lu-byte RBF header", have,
                                kRbfHeaderSize);
    if (std::memcmp(h + kRbfSignatureAt, kRbfSignature, sizeof kRbfSignature) != 0)
        throw new QuorException(nullptr, u"not an RBF file: the signature is wrong");
    uint16_t version = rbfLe16(h + kRbfVersionAt), flags = rbfLe16(h + kRbfFlagsAt);
    if (version != kRbfVersion)
        throw new QuorException(nullptr, u"the file is RBF version %lu, but only version %lu can be read", version,
                                kRbfVersion);
    if (flags & ~kRbfFlagCanonical)
        throw new QuorException(nullptr, u"the header's flags are %lu, but only bit 0 (the canonical layout) is known",
                                flags);
}

}  // namespace

void rbfReadImage(IFile* file, RbfImage& image) {
    unsigned char h[kRbfHeaderSize];
    checkHeader(h, readFully(file, h, kRbfHeaderSize));

    image.flags = rbfLe16(h + kRbfFlagsAt);
    image.root = rbfLe32(h + kRbfRootAt);
    image.tables = rbfLe32(h + kRbfTableCountAt);
    image.indexes = rbfLe32(h + kRbfIndexCountAt);
    image.data = rbfLe32(h + kRbfDataCountAt);
    image.keys = rbfLe32(h + kRbfKeyCountAt);
    image.stringBytes = rbfLe32(h + kRbfStringBytesAt);
    // Each term is below 2^36, so the sum cannot overflow.
    uint64_t size = kRbfHeaderSize + uint64_t(image.tables) * kRbfTableSize + uint64_t(image.indexes) * kRbfIndexSize +
                    uint64_t(image.data) * kRbfDataSize + uint64_t(image.keys) * kRbfKeySize + image.stringBytes;

    int64_t known = file->size();
    if (known >= 0 && uint64_t(known) != size)
        throw new QuorException(nullptr, u"the file is %lu bytes long, but its header describes %lu bytes",
                                uint64_t(known), size);

    // Never more room than the header describes, and one byte more to see
    // whether the file goes on.
    LargeArray<unsigned char> bytes;
    bytes.makeRoom(known >= 0 ? size + 1 : kRbfHeaderSize);
    bytes.append(h, kRbfHeaderSize);
    readRest(file, bytes, size + 1);
    uint64_t have = bytes.size();
    if (have < size)
        throw new QuorException(
            nullptr, u"the file is truncated: its header describes %lu bytes, but it holds only %lu", size, have);
    if (have > size)
        throw new QuorException(nullptr, u"the file goes on past the %lu bytes that its header describes", size);

    image.bytes = std::move(bytes);
    image.size = size;
    const unsigned char* p = image.bytes.data();
    image.tableAt = p + kRbfHeaderSize;
    image.indexAt = image.tableAt + uint64_t(image.tables) * kRbfTableSize;
    image.dataAt = image.indexAt + uint64_t(image.indexes) * kRbfIndexSize;
    image.keyAt = image.dataAt + uint64_t(image.data) * kRbfDataSize;
    image.block = image.keyAt + uint64_t(image.keys) * kRbfKeySize;
}

}  // namespace halvane
