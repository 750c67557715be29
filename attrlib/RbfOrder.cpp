// What load() derives once the file is known to be sound: dictionary numbers
// and sort ranks for the keys, and the order in which views hand out each
// table's children. Sorting then compares integers, never texts.
#include <algorithm>
#include <bit>
#include <numeric>
#include <string_view>

#include "RbfImage.h"
#include "halvane/RgdDictionary.h"

namespace halvane {

namespace {

std::string_view keyText(const RbfImage& image, uint32_t k) {
    uint32_t length;
    const char* text = image.stringAt(image.keyOffset(k), length);
    return {text, length};
}

}  // namespace

void rbfPrepareKeys(RbfImage& image) {
    // Keys sharing a string entry are handled once: a crafted file may point
    // every key at one long text. They are met in the order of their
    // entries, which files from the writer already have.
    std::vector<uint32_t> byOffset;  // left empty when key order is entry order
    for (uint32_t k = 1; k < image.keys; ++k) {
        if (image.keyOffset(k) < image.keyOffset(k - 1)) {
            byOffset.resize(image.keys);
            std::iota(byOffset.begin(), byOffset.end(), 0u);
            std::sort(byOffset.begin(), byOffset.end(),
                      [&](uint32_t a, uint32_t b) { return image.keyOffset(a) < image.keyOffset(b); });
            break;
        }
    }
    auto keyAt = [&](uint32_t i) { return byOffset.empty() ? i : byOffset[i]; };
    auto sharesEntry = [&](uint32_t i) { return i > 0 && image.keyOffset(keyAt(i)) == image.keyOffset(keyAt(i - 1)); };

    std::vector<uint32_t> distinct;  // one key for each string entry used
    image.keyName.assign(image.keys, 0);
    RgdDictionary* dictionary = RgdDictionary::getSingleton();
    for (uint32_t i = 0; i < image.keys; ++i) {
        uint32_t k = keyAt(i);
        if (sharesEntry(i)) {
            image.keyName[k] = image.keyName[keyAt(i - 1)];
            continue;
        }
        std::string_view text = keyText(image, k);
        image.keyName[k] = dictionary->asciiToHash(text.data(), static_cast<uint32_t>(text.size()));
        distinct.push_back(k);
    }

    // Entries never overlap, so the texts compared here add up to the block
    // size, and sorting reads each of them a logarithmic number of times on average.
    std::sort(distinct.begin(), distinct.end(),
              [&](uint32_t a, uint32_t b) { return keyText(image, a) < keyText(image, b); });
    image.keyRank.assign(image.keys, 0);
    uint32_t rank = 0;
    for (size_t i = 0; i < distinct.size(); ++i) {
        if (i > 0 && keyText(image, distinct[i]) != keyText(image, distinct[i - 1])) ++rank;
        image.keyRank[distinct[i]] = rank;
    }
    for (uint32_t i = 0; i < image.keys; ++i)
        if (sharesEntry(i)) image.keyRank[keyAt(i)] = image.keyRank[keyAt(i - 1)];
}

void rbfSortRun(const RbfImage& image, uint32_t* run, uint32_t count, RbfSortScratch& scratch) {
    auto rank = [&](uint32_t d) { return image.keyRank[image.dataKey(d)]; };
    uint32_t i = 1;
    while (i < count && rank(run[i - 1]) <= rank(run[i])) ++i;
    if (i >= count) return;  // already in order, as in a canonical file

    scratch.keys.resize(count);
    scratch.items.assign(run, run + count);
    for (uint32_t j = 0; j < count; ++j) scratch.keys[j] = uint64_t(rank(run[j])) << 32 | j;
    // The position in the low half makes every key distinct and keeps ties in file order.
    std::sort(scratch.keys.begin(), scratch.keys.end());
    for (uint32_t j = 0; j < count; ++j) run[j] = scratch.items[static_cast<uint32_t>(scratch.keys[j])];
}

void rbfPrepareOrder(RbfImage& image, bool sort) {
    // The index section is 4-byte aligned: the header and table records
    // before it are whole words.
    uint32_t* order = reinterpret_cast<uint32_t*>(image.bytes.data() + (image.indexAt - image.bytes.data()));
    if constexpr (std::endian::native != std::endian::little)
        for (uint32_t i = 0; i < image.indexes; ++i) order[i] = image.indexEntry(i);
    image.order = order;
    image.viewsSort = false;
    if (!sort) return;

    RbfSortScratch scratch;
    // The writer lays the runs out one after another in table order; then
    // each is sorted in place as it comes.
    uint64_t end = 0;
    bool laidOut = true;
    for (uint32_t t = 0; t < image.tables && laidOut; ++t) {
        uint64_t first = image.firstChild(t), count = image.childCount(t);
        if (count == 0) continue;
        laidOut = first >= end;
        end = first + count;
    }
    if (laidOut) {
        // The runs are taken in index order, so the data items they name
        // can be asked for a little ahead.
        uint64_t asked = 0;
        for (uint32_t t = 0; t < image.tables; ++t) {
            uint64_t first = image.firstChild(t), count = image.childCount(t);
            for (uint64_t ahead = std::min<uint64_t>(first + count + 32, image.indexes); asked < ahead; ++asked)
                image.prefetchData(order[asked]);
            rbfSortRun(image, order + first, static_cast<uint32_t>(count), scratch);
        }
        return;
    }

    // Otherwise by position: runs of different tables that overlap cannot
    // all be sorted in place; identical runs (tables that share all their
    // children) can.
    std::vector<uint64_t> runs;
    runs.reserve(image.tables);
    for (uint32_t t = 0; t < image.tables; ++t)
        if (image.childCount(t)) runs.push_back(uint64_t(image.firstChild(t)) << 32 | image.childCount(t));
    std::sort(runs.begin(), runs.end());
    runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
    end = 0;
    for (uint64_t r : runs) {
        uint64_t first = r >> 32;
        if (first < end) {
            image.viewsSort = true;
            return;
        }
        end = first + (r & 0xFFFFFFFFu);
    }
    for (uint64_t r : runs) rbfSortRun(image, order + (r >> 32), static_cast<uint32_t>(r), scratch);
}

}  // namespace halvane
