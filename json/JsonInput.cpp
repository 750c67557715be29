#include "json/JsonInput.h"

#include <algorithm>
#include <cstring>

#include "json/JsonStreamReading.h"

namespace halvane {

namespace {

// Where a stream stands before the first block: at a zero byte that ends
// no block, so the first Peek() reads one. As long as a block's padding,
// for the word scans.
const char kNothing[kStringRunOverread] = {};

bool inNumber(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// Line feeds in [p, p + n), summed in bytes over stretches of at most 255,
// a loop the compiler turns into whole-word compares and adds.
int64_t lineFeeds(const char* p, size_t n) {
    int64_t total = 0;
    while (n > 0) {
        size_t k = std::min<size_t>(n, 255);
        uint8_t sum = 0;
        for (size_t i = 0; i < k; ++i) sum += p[i] == '\n';
        total += sum;
        p += k;
        n -= k;
    }
    return total;
}

// Counts `n` bytes into `place`: a line feed starts a line, every byte that
// does not continue a UTF-8 sequence is a column.
void count(JsonInput::Place& place, const char* bytes, size_t n) {
    const char* lastFeed = nullptr;
    for (const char* p = bytes + n; p > bytes;)
        if (*--p == '\n') {
            lastFeed = p;
            break;
        }
    if (lastFeed) {
        place.line += lineFeeds(bytes, size_t(lastFeed + 1 - bytes));
        place.column = 1;
        n -= size_t(lastFeed + 1 - bytes);
        bytes = lastFeed + 1;
    }
    for (size_t i = 0; i < n; ++i) place.column += (uint8_t(bytes[i]) & 0xC0) != 0x80;
}

}  // namespace

JsonInput::JsonInput(IFile* file, size_t maxBytes, size_t blockBytes)
    : file_(file), maxBytes_(maxBytes), blockBytes_(std::max<size_t>(blockBytes, 1)) {}

JsonInput::~JsonInput() = default;

JsonStream JsonInput::start() {
    JsonStream s;
    s.input = this;
    s.begin = s.cur = s.end = kNothing;
    return s;
}

const JsonInput::Block* JsonInput::blockAt(size_t offset) const {
    for (const Block& b : blocks_)
        if (offset >= b.base && offset < b.base + b.size) return &b;
    return nullptr;
}

// Another copy of the stream may have read the block already.
JsonInput::Span JsonInput::blockFrom(size_t offset) {
    const Block* b = blockAt(offset);
    if (!b && offset == read_ && readBlock()) b = &blocks_.back();
    if (!b) return {};
    return {b->bytes.get(), b->bytes.get() + b->size, b->base};
}

bool JsonInput::readBlock() {
    if (ended_) return false;
    release(keepFrom_);
    std::unique_ptr<char[]> bytes =
        spare_ ? std::move(spare_) : std::make_unique<char[]>(blockBytes_ + kStringRunOverread);
    // At most one byte past the bound, which tells that it is passed.
    size_t want = std::min(blockBytes_, maxBytes_ + 1 - read_);
    size_t n = 0;
    while (n < want) {
        size_t got = file_->read(bytes.get() + n, 1, want - n);
        if (got == 0) {
            ended_ = true;
            break;
        }
        n += got;
    }
    if (read_ + n > maxBytes_) {
        tooLarge_ = ended_ = true;
        n = maxBytes_ - read_;
    }
    if (n == 0) {
        spare_ = std::move(bytes);
        return false;
    }
    bytes[n] = 0;
    blocks_.push_back(Block{std::move(bytes), read_, n});
    read_ += n;
    return true;
}

void JsonInput::release(size_t offset) {
    while (!blocks_.empty() && blocks_.front().base + blocks_.front().size <= offset) {
        Block& b = blocks_.front();
        size_t from = counted_ - b.base;
        count(place_, b.bytes.get() + from, b.size - from);
        counted_ = b.base + b.size;
        spare_ = std::move(b.bytes);
        blocks_.pop_front();
    }
}

JsonInput::Place JsonInput::placeOf(size_t offset) {
    while (offset > read_ && readBlock()) {}
    Place place = place_;
    size_t at = counted_;
    for (const Block& b : blocks_) {
        if (at >= offset) break;
        size_t to = std::min(offset, b.base + b.size);
        if (to > at) count(place, b.bytes.get() + (at - b.base), to - at);
        at = to;
    }
    return place;
}

std::string JsonInput::numberAt(size_t offset) {
    std::string text;
    for (;;) {
        const Block* b = blockAt(offset + text.size());
        if (!b) {
            if (offset + text.size() == read_ && readBlock()) continue;
            return text;
        }
        const char* p = b->bytes.get() + (offset + text.size() - b->base);
        const char* end = b->bytes.get() + b->size;
        const char* stop = std::find_if_not(p, end, inNumber);
        text.append(p, stop);
        if (stop != end) return text;
    }
}

bool JsonInput::atEnd(const JsonStream& stream) const { return ended_ && !tooLarge_ && stream.Tell() == read_; }

bool JsonInput::passesBound() {
    while (!ended_) {
        keepFrom_ = read_;
        readBlock();
    }
    return tooLarge_;
}

}  // namespace halvane
