// Keys and string values passed by number: each text is given once, and
// what it stands for in the file is kept beside it once known, so that an
// entry costs an array lookup where setKey and setValueString hash and
// search.
#include "RbfWriterImpl.h"
#include "halvane/QuorException.h"

namespace halvane {

RbfWriter::Impl::NumberedText& RbfWriter::Impl::numbered(uint32_t number) {
    if (number >= numbers.size())
        throw new QuorException(nullptr, u"Text %lu has not been numbered; the writer holds %lu", number,
                                numbers.size());
    return numbers[number];
}

uint32_t RbfWriter::Impl::storePendingString() {
    if (pendingStringEntry == kNone) {
        uint32_t entry = addString(pendingString.data(), pendingStringLength, caching);
        if (pendingStringNumber != kNone) numbers[pendingStringNumber].entry = entry;
        return entry;
    }
    // Found again, as addString would find it; and refused where it would be.
    checkCount(block.size() + kRbfStringLengthSize + uint64_t(pendingStringLength), "bytes of strings");
    checkCount(stringCount + uint64_t(1), "strings");
    return pendingStringEntry;
}

bool RbfWriter::isCaching() const { return impl_->caching; }

uint32_t RbfWriter::addText(const char* bytes, uint32_t count) {
    Impl& w = *impl_;
    Impl::checkCount(w.numbers.size() + uint64_t(1), "numbered texts");
    Impl::checkCount(w.numberedBytes.size() + uint64_t(count), "bytes of numbered texts");
    w.numbers.makeRoom(1);
    w.numberedBytes.makeRoom(count);
    w.numbers.push_back({static_cast<uint32_t>(w.numberedBytes.size()), count});
    w.numberedBytes.append(bytes, count);
    return static_cast<uint32_t>(w.numbers.size() - 1);
}

void RbfWriter::setKeyByNumber(uint32_t number) {
    Impl& w = *impl_;
    Impl::NumberedText& text = w.numbered(number);
    if (text.key == Impl::kNone) {
        setKey(w.numberedBytes.data() + text.at, text.length);
        if (w.pendingKey != Impl::kNewKey) text.key = w.pendingKey;
        return;
    }
    w.newKeyTexts.resize(w.heldKeyTextsEnd());
    w.pendingKey = text.key;
    w.pendingKeyLength = text.length;
}

void RbfWriter::setValueStringByNumber(uint32_t number) {
    Impl& w = *impl_;
    Impl::NumberedText& text = w.numbered(number);
    if (text.entry == Impl::kNone) {
        setValueString(w.numberedBytes.data() + text.at, text.length);
        if (w.caching) w.pendingStringNumber = number;
        return;
    }
    w.hasValue = true;
    w.pendString(text.length, text.entry);
}

}  // namespace halvane
