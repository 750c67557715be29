// The linear pass of validation: every record of every section, in file
// order, with each reference checked against what the file holds.
#include "RbfImage.h"
#include "halvane/IAttributeTable.h"
#include "halvane/QuorException.h"

namespace halvane {

namespace {

// The string block parsed into its entries: one bit per byte offset, set
// where an entry starts. References must land on such a start, which also
// keeps texts from overlapping, so no crafted block can make their total
// length exceed the block's size.
class EntryStarts {
public:
    // The extra word covers a size that is not a multiple of 64 and gives an empty block one word
    // too.
    explicit EntryStarts(const RbfImage& image) : bits_(image.stringBytes / 64 + 1, 0) {
        uint64_t size = image.stringBytes;
        uint64_t at = 0;
        while (at < size) {
            if (size - at < kRbfStringLengthSize)
                throw new QuorException(nullptr,
                                        u"the string block (%lu bytes) ends inside the length of the string entry "
                                        u"at offset %lu",
                                        size, at);
            uint32_t length = rbfLe32(image.block + at);
            // The check above ensures that the length field fits, so the subtraction cannot wrap
            // below zero.
            if (length > size - at - kRbfStringLengthSize)
                throw new QuorException(nullptr,
                                        u"the string entry at offset %lu claims %lu bytes, but only %lu bytes of the "
                                        u"string block follow its length",
                                        at, length, size - at - kRbfStringLengthSize);
            // Offset 70, for example, sets bit 6 of word 1.
            bits_[at / 64] |= uint64_t(1) << (at % 64);
            // An entry with an empty text still advances by its length field, so the loop moves on
            // each time.
            at += kRbfStringLengthSize + uint64_t(length);
        }
    }

    // Does no range check of its own: the offset must already be known to be below the block's
    // size.
    bool isStart(uint32_t offset) const { return (bits_[offset / 64] >> (offset % 64)) & 1; }

private:
    std::vector<uint64_t> bits_;
};

// `what` and `number` name the record that holds the reference.
void checkStringReference(const RbfImage& image, const EntryStarts& starts, const char* what, uint32_t number,
                          uint32_t offset) {
    // This test has to come before isStart(), which would otherwise read past the bit array.
    if (offset >= image.stringBytes)
        throw new QuorException(nullptr,
                                u"%S %lu refers to offset %lu of the string block, but the block holds %lu bytes", what,
                                number, offset, image.stringBytes);
    if (!starts.isStart(offset))
        throw new QuorException(nullptr,
                                u"%S %lu refers to offset %lu of the string block, which is not the start of a "
                                u"string entry",
                                what, number, offset);
}

// What the value means depends on the type: a string offset, a boolean, a table number or plain
// bits. The key is checked by number only, since the key's own string offset is covered by the
// loop over the keys.
void checkData(const RbfImage& image, const EntryStarts& starts, uint32_t d) {
    uint32_t key = image.dataKey(d), type = image.dataType(d), value = image.dataValue(d);
    if (key >= image.keys)
        throw new QuorException(nullptr, u"data item %lu refers to key %lu, but the file holds %lu keys", d, key,
                                image.keys);
    switch (type) {
        case eAttributeString: checkStringReference(image, starts, "data item", d, value); break;
        case eAttributeBoolean:
            if (value > 1)
                throw new QuorException(nullptr, u"data item %lu is a boolean of value %lu, but a boolean is 0 or 1", d,
                                        value);
            break;
        case eAttributeTable:
            // Only the range matters here. A table that contains itself passes this test and is
            // caught later by rbfCheckGraph().
            if (value >= image.tables)
                throw new QuorException(nullptr, u"data item %lu refers to table %lu, but the file holds %lu tables", d,
                                        value, image.tables);
            break;
        default:  // floats, integers and unknown codes hold any bit pattern
            break;
    }
}

}  // namespace

// Throws at the first fault found. Once it returns, later steps can follow table, index, data, key
// and string references without testing them again.
void rbfCheckRecords(const RbfImage& image) {
    // With no tables every root number would fail the next test as well; testing this first gives
    // the clearer message.
    if (image.tables == 0) throw new QuorException(nullptr, u"the file holds no tables, so it has no root table");
    if (image.root >= image.tables)
        throw new QuorException(nullptr, u"the root is table %lu, but the file holds %lu tables", image.root,
                                image.tables);

    for (uint32_t t = 0; t < image.tables; ++t) {
        // The sum is taken in 64 bits: a first entry of 4294967295 with 2 children would wrap to 1
        // in 32 bits and pass. A table without children may start right at the end of the index.
        uint64_t count = image.childCount(t), first = image.firstChild(t);
        if (first + count > image.indexes)
            throw new QuorException(nullptr,
                                    u"table %lu lists %lu children from index entry %lu, but the index holds %lu "
                                    u"entries",
                                    t, count, first, image.indexes);
    }
    // Goes over the whole index, so entries that no table lists are checked too.
    for (uint32_t i = 0; i < image.indexes; ++i) {
        uint32_t d = image.indexEntry(i);
        if (d >= image.data)
            throw new QuorException(nullptr,
                                    u"index entry %lu refers to data item %lu, but the file holds %lu data items", i, d,
                                    image.data);
    }

    // Parses the string block once, and throws if its entries do not fill it exactly, before the
    // two loops below look up offsets in it.
    EntryStarts starts(image);
    for (uint32_t k = 0; k < image.keys; ++k) checkStringReference(image, starts, "key", k, image.keyOffset(k));
    for (uint32_t d = 0; d < image.data; ++d) checkData(image, starts, d);
}

}  // namespace halvane
