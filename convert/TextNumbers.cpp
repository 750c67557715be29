#include "TextNumbers.h"

namespace halvane {

TextNumbers::Numbered TextNumbers::number(const char* bytes, uint32_t count) {
    if (count > kLongestText) return {kNotNumbered, false};
    uint64_t hash = rbfHashBytes(bytes, count);
    if (!index_.hasRoom()) rebuild();
    uint32_t found = index_.find(hash, [&](uint32_t n) {
        const Text& text = texts_[n];
        return text.length == count && rbfSameBytes(bytes_.data() + text.at, bytes, count);
    });
    if (found != RbfHashIndex::kNotFound) return {found, false};
    if (bytes_.size() + count > kMostBytes) return {kNotNumbered, false};
    uint32_t number = static_cast<uint32_t>(texts_.size());
    texts_.push_back({static_cast<uint32_t>(bytes_.size()), count});
    bytes_.append(bytes, count);
    index_.insert(hash, number);
    return {number, true};
}

void TextNumbers::rebuild() {
    index_.rebuild(static_cast<uint32_t>(texts_.size()),
                   [&](uint32_t n) { return rbfHashBytes(bytes_.data() + texts_[n].at, texts_[n].length); });
}

}  // namespace halvane
